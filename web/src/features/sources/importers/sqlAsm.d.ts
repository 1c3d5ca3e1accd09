// The part of sql.js's pure-JavaScript build that the history reader uses.
declare module "sql.js/dist/sql-asm.js" {
  export interface SqlStatement {
    step(): boolean;
    get(): unknown[];
    free(): boolean;
  }
  export interface SqlDatabase {
    prepare(sql: string): SqlStatement;
    close(): void;
  }
  export interface SqlEngine {
    Database: new (bytes?: Uint8Array) => SqlDatabase;
  }
  const initSqlJs: () => Promise<SqlEngine>;
  export default initSqlJs;
}
