// Loads a folder of catalog tables into DuckDB with its load_duckdb.sql and prints the rows of each
// query as one JSON line. Usage: node duckdb_query.js TOOLS_FOLDER TABLES_FOLDER QUERY...
// TOOLS_FOLDER holds node_modules/@duckdb/node-api (scripts/install_deps.sh puts it there).
"use strict";
const fs = require("fs");
const [tools, folder, ...queries] = process.argv.slice(2);
const { DuckDBInstance } = require(require.resolve("@duckdb/node-api", { paths: [tools] }));

async function main() {
    process.chdir(folder);
    const instance = await DuckDBInstance.create(":memory:");
    const connection = await instance.connect();
    await connection.run(fs.readFileSync("load_duckdb.sql", "utf8"));
    for (const query of queries) {
        const reader = await connection.runAndReadAll(query);
        console.log(JSON.stringify(reader.getRowsJson()));
    }
}
main().catch((error) => {
    console.error(String(error));
    process.exit(1);
});
