// What a user needs to give Lioro a model: the names the back end accepts, in the order it
// tries them, and the one variable that names a model of the user's own.

// The back end's approved list, in its rank order (native/src/runtime/model_selection.h).
export const approvedModels: readonly string[] = [
  "local-lioro-desktop:latest",
  "local-lioro-deep:latest",
  "local-lioro-mobile:latest",
  "gemma4:12b",
  "gemma3:4b",
];

// The smallest model of the list that a user can fetch: 4 billion parameters against the
// 12 billion of gemma4:12b. The three Lioro builds are the companion's own, with no public
// source to pull them from, so a pull line for them would fail.
export const smallestApprovedModel = "gemma3:4b";

export const modelOverrideVariable = "LIORO_LOCAL_MODEL";
