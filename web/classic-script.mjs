// The npm package's ES module as a classic script, for the page, its
// worker and the bench (a worker from a blob: URL, or a page's inline
// script, can't import): the same text, its exports made self.varuroru.
export function classicScript(module) {
  const exported = /^export (function|const) (\w+)/gm;
  const names = [...module.matchAll(exported)].map((match) => match[2]);
  if (!names.includes('ready') || /^\s*(import|export)\b/m.test(module.replace(exported, '$1 $2'))) {
    throw new Error('the package\'s module must export ready() and import nothing');
  }
  return `self.varuroru = (function () {\n'use strict';\n${module.replace(exported, '$1 $2')}\n` +
         `return { ${names.join(', ')} };\n})();\n`;
}
