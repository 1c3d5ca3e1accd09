// Runs in the app's page (see pageScript.mjs): the history import's floor. The same asm.js
// SQLite build opens the file's bytes and steps over every row of its visits table, with no
// join, filter or reduction. The engine starts before the clock does.
import initSqlJs from "sql.js/dist/sql-asm.js";

const engine = initSqlJs();

globalThis.__benchFloor = async (file) => {
  const { Database } = await engine;
  const start = performance.now();
  const db = new Database(new Uint8Array(await file.arrayBuffer()));
  const statement = db.prepare("SELECT * FROM visits");
  let count = 0;
  while (statement.step()) {
    statement.get();
    count++;
  }
  statement.free();
  db.close();
  return { ms: performance.now() - start, count };
};
