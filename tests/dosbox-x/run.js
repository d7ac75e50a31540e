// SPDX-License-Identifier: MIT
// Runs RUN.BAT of a folder on drive C: of DOSBox-X, the WebAssembly build of
// the npm package "emulators", set to one CPU type, then writes back into
// the folder every file that DOS left on C:, and what it showed on its
// console as CONSOLE.TXT. Nothing bounds it: whoever starts it gives it a
// time limit.
//
//   node run.js EMULATORS_FOLDER CPU_TYPE FOLDER
"use strict";

const fs = require("fs");
const path = require("path");

const [emulatorsGiven, cpuType, folder] = process.argv.slice(2);
// require() takes a relative path from this file's folder, the reader from
// the current one.
const emulatorsFolder = path.resolve(emulatorsGiven);
require(emulatorsFolder);
const emulators = global.emulators;
emulators.pathPrefix = path.join(emulatorsFolder, "dist") + "/";

// Every file of the folder, for drive C:, each in an array of its own: the
// emulator reads a small Buffer's whole pool, not its slice.
function filesOf(folder) {
    return fs.readdirSync(folder).map((name) => ({
        path: name,
        contents: new Uint8Array(fs.readFileSync(path.join(folder, name))),
    }));
}

// The names of the files on C:, below the emulator's own folder.
function namesIn(tree) {
    return (tree.nodes || []).filter((node) => node.nodes === null).map((node) => node.name);
}

const finished = "RUN.BAT has ended";

// What the emulator throws from within, the status 3, said in one line.
process.on("uncaughtException", (error) => {
    process.stderr.write(`DOSBox-X broke off: ${String(error && error.stack || error).slice(0, 2000)}\n`);
    process.exit(3);
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
    const dosboxConf = `[cpu]\ncputype=${cpuType}\ncore=normal\n` +
        `[autoexec]\nmount c .\nc:\nCALL RUN.BAT\nECHO ${finished}\n`;
    const ci = await emulators.dosboxXNode([...filesOf(folder),
        { dosboxConf, jsdosConf: { version: "8" } }]);
    let console = "";
    ci.events().onStdout((text) => { console += text; });
    // The console says when the batch file is done; its files are read only
    // then, with the emulator paused.
    while (!console.includes(`\n${finished}`))
        await sleep(100);
    ci.pause();
    for (const name of namesIn(await ci.fsTree()))
        fs.writeFileSync(path.join(folder, name), await ci.fsReadFile(name));
    fs.writeFileSync(path.join(folder, "CONSOLE.TXT"), console);
    // Ended here, not through the emulator, whose own ending throws its exit
    // status from wherever it is.
    process.exit(0);
})().catch((error) => {
    process.stderr.write(`${error.stack || error}\n`);
    process.exit(1);
});
