// Compares the trees of our parser (the markdown_dump program) with those of the reference Markdown
// tree builder, on the CommonMark examples and the release-note texts beside this script.
// Usage: node oracle.mjs <markdown_dump> <folder with node_modules>
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [dumpProgram, moduleDir] = process.argv.slice(2).map((p) => resolve(p));
const require = createRequire(join(moduleDir, 'node_modules', 'noop.js'));
const { tests } = require('commonmark-spec');
const fromMarkdownPath = join(moduleDir, 'node_modules', 'mdast-util-from-markdown', 'index.js');
const { fromMarkdown } = await import(pathToFileURL(fromMarkdownPath).href);

const cases = tests.map((t) => ({ name: `example ${t.number} (${t.section})`, markdown: t.markdown }));
const here = dirname(fileURLToPath(import.meta.url));
const textDir = join(here, 'testdata');
for (const file of readdirSync(textDir).filter((f) => f.endsWith('.md')).sort()) {
  cases.push({ name: `text ${file}`, markdown: readFileSync(join(textDir, file), 'utf8') });
}

// The reference tree without positions, extension data and task-list state.
function clean(node) {
  const out = {};
  for (const key of Object.keys(node).sort()) {
    if (key === 'position' || key === 'data' || (key === 'checked' && node.type === 'listItem')) {
      continue;
    }
    const value = node[key];
    out[key] = key === 'children' ? value.map(clean) : value;
  }
  return out;
}

function canonical(node) {
  const out = {};
  for (const key of Object.keys(node).sort()) {
    out[key] = key === 'children' ? node.children.map(canonical) : node[key];
  }
  return out;
}

const run = spawnSync(dumpProgram, [], {
  input: JSON.stringify(cases.map((c) => c.markdown)),
  maxBuffer: 1 << 30,
});
if (run.status !== 0) {
  console.error(`markdown_dump failed: ${run.stderr}`);
  process.exit(2);
}
const ours = JSON.parse(run.stdout.toString('utf8'));

let agree = 0;
const verbose = process.env.MD_ORACLE_VERBOSE === '1';
cases.forEach((c, i) => {
  const expected = JSON.stringify(clean(fromMarkdown(c.markdown)));
  const actual = JSON.stringify(canonical(ours[i]));
  if (expected === actual) {
    agree += 1;
  } else {
    console.log(`differs: ${c.name}: ${JSON.stringify(c.markdown)}`);
    if (verbose) {
      console.log(`  expected ${expected}`);
      console.log(`  actual   ${actual}`);
    }
  }
});
console.log(`markdown tree agreement: ${agree} of ${cases.length}`);
process.exit(agree * 100 >= cases.length * 98 ? 0 : 1);
