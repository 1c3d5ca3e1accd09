import { textsFor } from "../../core/platformTexts";
import { usePageActions, usePageFields } from "../../store/pageContext";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { peopleLeftWithout } from "../../core/personReferences";

const forgetBody =
  "Lioro will remove its source receipt and every derived document from the local vault. Other sources stay untouched.";

// The people the user keeps who would be left with no evidence: they stay, as the user's.
function keepNoEvidence(names: readonly string[]): string {
  const list = new Intl.ListFormat(undefined, { type: "conjunction" }).format(names);
  return `${list} will keep no evidence after this, and will stay among your people.`;
}

export function ForgetDialogs() {
  const { sourceAwaitingForget, forgettingSource, forgetAllOpen, status, vault } = usePageFields(
    "sourceAwaitingForget",
    "forgettingSource",
    "forgetAllOpen",
    "status",
    "vault",
  );
  const actions = usePageActions();
  const forgetting = vault.sources.find((source) => source.id === sourceAwaitingForget);
  const leftWithout = forgetting ? peopleLeftWithout(vault.people, forgetting.id, forgetting.kind) : [];
  return (
    <>
      {sourceAwaitingForget !== null && (
        <ConfirmDialog
          title="Forget this source?"
          body={[forgetBody, ...(leftWithout.length > 0 ? [keepNoEvidence(leftWithout)] : [])].join(" ")}
          action="Disconnect & forget"
          busy={forgettingSource}
          onCancel={actions.cancelForgetSource}
          onConfirm={actions.confirmForgetSource}
        />
      )}
      {forgetAllOpen && (
        <ConfirmDialog
          title="Forget the whole local vault?"
          body={textsFor(status).forgetAllBody}
          action="Forget everything"
          onCancel={actions.closeForgetAll}
          onConfirm={actions.confirmForgetAll}
        />
      )}
    </>
  );
}
