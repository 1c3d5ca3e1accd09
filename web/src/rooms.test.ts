// The rooms of the page and their floors: a module imports from its own room or from a room on
// a lower floor, never from above, and the features never from one another, so no import can go
// round in a circle between rooms. The logic below the screens imports no React.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const src = path.dirname(fileURLToPath(import.meta.url));

// Tests and src/testing are outside the app and may reach any room.
const floors: Record<string, number> = {
  core: 0,
  store: 1,
  ui: 1,
  "features/chat": 2,
  "features/sources": 2,
  "features/people": 2,
  "features/models": 2,
  page: 3,
  frame: 4,
  ".": 5,
};

function roomOf(file: string): string {
  const relative = path.relative(src, file).split(path.sep);
  if (relative.length === 1) return ".";
  return relative[0] === "features" ? `features/${relative[1]}` : relative[0];
}

function appModules(dir = src): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "testing" || entry.name === "assets" ? [] : appModules(full);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

const imports = (file: string) =>
  [...readFileSync(file, "utf8").matchAll(/^(?:import|export)\b[^;]*?from\s+"([^"]+)"|^import\s+"([^"]+)"/gms)].map(
    (match) => match[1] ?? match[2],
  );

describe("the page's rooms", () => {
  it("every module lives in a room with a floor", () => {
    expect(appModules().filter((file) => floors[roomOf(file)] === undefined)).toEqual([]);
  });

  it("no module imports from a room above its own or from another feature", () => {
    const wrong: string[] = [];
    for (const file of appModules()) {
      const room = roomOf(file);
      for (const spec of imports(file).filter((spec) => spec.startsWith("."))) {
        const target = roomOf(path.resolve(path.dirname(file), spec));
        const up = floors[target] > floors[room];
        const sideways = target !== room && floors[target] === floors[room] && room.startsWith("features/");
        if (up || sideways || target === "testing") wrong.push(`${path.relative(src, file)} → ${spec}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  it("the logic under the screens imports no React and no screen", () => {
    const logic = appModules().filter(
      (file) =>
        ["core", "page"].includes(roomOf(file)) || /(Slice|kernel|changeQueue)\.ts$|[/\\]importers[/\\]/.test(file),
    );
    const wrong = logic.flatMap((file) =>
      imports(file)
        .filter((spec) => /^(react|react-dom|lucide-react)(\/|$)|\.tsx$|\/[A-Z][A-Za-z]*$/.test(spec))
        .map((spec) => `${path.relative(src, file)} → ${spec}`),
    );
    expect(logic.length).toBeGreaterThan(10);
    expect(wrong).toEqual([]);
  });
});
