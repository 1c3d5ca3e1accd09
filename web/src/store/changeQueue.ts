// Runs vault changes strictly one after another. A task's failure never blocks the ones
// queued behind it.
export interface ChangeQueue {
  run<T>(task: () => Promise<T>): Promise<T>;
}

export function createChangeQueue(): ChangeQueue {
  let tail: Promise<unknown> = Promise.resolve();
  return {
    run(task) {
      const result = tail.then(task);
      tail = result.catch(() => undefined);
      return result;
    },
  };
}
