// The Chromium that the browser tests drive: $VARURORU_CHROMIUM, or
// chromium (chromium-browser) on PATH; null when there is none.
import { accessSync, constants, statSync } from 'node:fs';
import { delimiter, join } from 'node:path';

function executable(path) {
  try {
    accessSync(path, constants.X_OK);
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

export function findChromium() {
  const set = process.env.VARURORU_CHROMIUM;
  if (set && executable(set)) return set;
  for (const dir of (process.env.PATH || '').split(delimiter))
    for (const name of ['chromium', 'chromium-browser'])
      if (dir && executable(join(dir, name))) return join(dir, name);
  return null;
}
