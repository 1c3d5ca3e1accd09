import { textsFor } from "../../core/platformTexts";
import { usePageActions, usePageFields } from "../../store/pageContext";
import { ConfirmDialog } from "../../ui/ConfirmDialog";

export function ForgetDialogs() {
  const { sourceAwaitingForget, forgettingSource, forgetAllOpen, status } = usePageFields(
    "sourceAwaitingForget",
    "forgettingSource",
    "forgetAllOpen",
    "status",
  );
  const actions = usePageActions();
  return (
    <>
      {sourceAwaitingForget !== null && (
        <ConfirmDialog
          title="Forget this source?"
          body="Lioro will remove its source receipt and every derived document from the local vault. Other sources stay untouched."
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
