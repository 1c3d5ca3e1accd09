// The part of sql.js's pure-JavaScript build that the history reader and its tests use.
declare module "sql.js/dist/sql-asm.js" {
  export interface SqlStatement {
    step(): boolean;
    get(): unknown[];
    free(): boolean;
  }
  export interface SqlDatabase {
    prepare(sql: string): SqlStatement;
    close(): void;
    // For tests that write small histories of their own.
    run(sql: string, params?: readonly (string | number | null)[]): SqlDatabase;
    export(): Uint8Array;
  }
  export interface SqlEngine {
    Database: new (bytes?: Uint8Array) => SqlDatabase;
  }
  const initSqlJs: () => Promise<SqlEngine>;
  export default initSqlJs;
}
