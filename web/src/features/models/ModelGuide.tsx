import { Fragment } from "react";
import { approvedModels, modelOverrideVariable, smallestApprovedModel } from "./modelGuide";

// Someone who already runs Ollama with another model sees "Runtime not installed" until one of
// the approved names is there or they name their own; this says how, in plain words.
export function ModelGuide({ ready }: { ready: boolean }) {
  return (
    <section className="model-guide card-surface" aria-labelledby="guide-heading">
      <div>
        <span className="eyebrow">Model setup</span>
        <h2 id="guide-heading">{ready ? "How Lioro picks its model" : "Give Lioro a model it may use"}</h2>
      </div>
      <div className="guide-steps">
        <p>
          Lioro answers only through Ollama, with the first of these approved models that is installed:{" "}
          {approvedModels.map((name, index) => (
            <Fragment key={name}>
              {index > 0 && ", "}
              <code>{name}</code>
            </Fragment>
          ))}
          .
        </p>
        <p>
          The smallest of them is <code>{smallestApprovedModel}</code>. To install it, run:
        </p>
        <pre>
          <code>ollama pull {smallestApprovedModel}</code>
        </pre>
        <p>
          To use a model you already have instead, such as <code>llama3.1:8b</code>, set the environment
          variable <code>{modelOverrideVariable}</code> to its exact name as <code>ollama list</code> shows it,
          then start Lioro again. Cloud-hosted models are never used.
        </p>
      </div>
    </section>
  );
}
