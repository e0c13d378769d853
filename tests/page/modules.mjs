// The page's modules as the build writes them (beside the generated
// facts.js): VEV_PAGE_MODULES names the folder (build/page-modules).
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const folder = process.env.VEV_PAGE_MODULES;
if (!folder) throw new Error('VEV_PAGE_MODULES must name the built page modules (build/page-modules)');

export function pageModule(name) {
  return import(pathToFileURL(path.join(folder, name)).href);
}
