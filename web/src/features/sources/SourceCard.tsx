import { useEffect, useMemo, useRef } from "react";
import { Check, ChevronRight, FileArchive, FileJson, FolderHeart, FolderOpen, History, Lock, Mails } from "lucide-react";
import type { SourceReceipt } from "../../core/snapshot";
import { groupedNumber } from "../../core/format";
import { usePageActions, usePageSelector } from "../../store/pageContext";
import { useChoosers } from "./choosers";
import { RhythmChart } from "../../ui/RhythmChart";
import { rhythmMonths } from "./rhythmMonths";
import type { CatalogueEntry } from "./sourceCatalogue";
import { mailTexts } from "./importers/mail/mailTexts";

interface SourceCardProps {
  entry: CatalogueEntry;
  // The receipts of the card's kinds: one at most, but for the mail card, whose one import may
  // fill mail, calendar and contacts, each forgotten alone.
  receipts: readonly SourceReceipt[];
}

export function SourceCard({ entry, receipts }: SourceCardProps) {
  if (entry.alsoKinds && receipts.length > 0) return <ManyReceiptsCard entry={entry} receipts={receipts} />;
  const receipt = receipts[0] ?? null;
  const headingId = `source-${entry.kind}`;
  return (
    <article
      className={receipt ? "source-card card-surface connected" : "source-card card-surface"}
      aria-labelledby={headingId}
      data-source-kind={entry.kind}
      data-source-action={entry.action}
    >
      <CardHead entry={entry} receipt={receipt} />
      <p>{receipt ? receipt.summary : entry.promise}</p>
      <div className="retention">
        <Lock size={13} aria-hidden="true" />
        <span>{receipt ? receipt.privacy.retentionSummary : entry.retention}</span>
      </div>
      {entry.help && !receipt ? <p className="source-help">{entry.help}</p> : null}
      <div className="source-actions">
        {receipt ? <ConnectedActions receipt={receipt} /> : <InviteAction entry={entry} />}
      </div>
    </article>
  );
}

// Each receipt says what it holds and keeps, and goes on its own; the card still takes more.
function ManyReceiptsCard({ entry, receipts }: { entry: CatalogueEntry; receipts: readonly SourceReceipt[] }) {
  const actions = usePageActions();
  return (
    <article
      className="source-card card-surface connected"
      aria-labelledby={`source-${entry.kind}`}
      data-source-kind={entry.kind}
      data-source-action={entry.action}
    >
      <CardHead entry={entry} receipt={receipts[0]} />
      <ul className="source-receipts">
        {receipts.map((receipt) => (
          <li key={receipt.id} data-source-id={receipt.id}>
            <p>{receipt.summary}</p>
            <div className="retention">
              <Lock size={13} aria-hidden="true" />
              <span>{receipt.privacy.retentionSummary}</span>
            </div>
            <button type="button" className="secondary-card-action" onClick={() => actions.askToForgetSource(receipt.id)}>
              Forget {receipt.title.toLowerCase()}
            </button>
          </li>
        ))}
      </ul>
      <div className="source-actions">
        <InviteAction entry={entry} />
      </div>
    </article>
  );
}

// The card's icon, its receipt's picture and state, and its heading (`source-<kind>`).
function CardHead({ entry, receipt }: { entry: CatalogueEntry; receipt: SourceReceipt | null }) {
  const { Icon } = entry;
  return (
    <>
      <div className="source-top">
        <span className="source-icon" aria-hidden="true">
          <Icon size={19} />
        </span>
        {receipt ? <ReceiptRhythm receipt={receipt} /> : null}
        <StatePill connected={receipt !== null} gated={entry.action === "gated"} />
      </div>
      <h3 id={`source-${entry.kind}`}>{entry.title}</h3>
    </>
  );
}

function StatePill({ connected, gated }: { connected: boolean; gated: boolean }) {
  if (connected) {
    return (
      <span className="state connected">
        <Check size={13} aria-hidden="true" />
        Local only
      </span>
    );
  }
  return gated ? <span className="state pc">Finish on PC</span> : <span className="state">Not connected</span>;
}

// Drawn from the stored documents alone, so the picture is what the vault holds.
function ReceiptRhythm({ receipt }: { receipt: SourceReceipt }) {
  const documents = usePageSelector((state) => state.vault.documents);
  const months = useMemo(() => rhythmMonths(documents, receipt, new Date()), [documents, receipt]);
  return <RhythmChart kind={receipt.kind} months={months} />;
}

function ConnectedActions({ receipt }: { receipt: SourceReceipt }) {
  const actions = usePageActions();
  return (
    <>
      <span className="record-count">{groupedNumber(receipt.documentCount)} local records</span>
      <button type="button" className="secondary-card-action" onClick={() => actions.askToForgetSource(receipt.id)}>
        Disconnect &amp; forget
      </button>
    </>
  );
}

function InviteAction({ entry }: { entry: CatalogueEntry }) {
  const importProgress = usePageSelector((state) => state.importProgress);
  const actions = usePageActions();
  const choosers = useChoosers();

  if (entry.action === "gated") {
    return (
      <button type="button" className="secondary-card-action" onClick={() => actions.showGatedNotice(entry.title)}>
        See PC gate
        <ChevronRight size={13} aria-hidden="true" />
      </button>
    );
  }
  if (importProgress?.kind === entry.kind) {
    // The notice above already says what is read, once; focus rests on the bar while it fills.
    return (
      <div className="import-progress">
        <span>{importProgress.label}</span>
        <progress
          aria-label={importProgress.label}
          tabIndex={-1}
          max={1}
          {...(importProgress.fraction === null ? {} : { value: importProgress.fraction })}
        />
        {entry.action === "mail" && (
          <button type="button" className="secondary-card-action" onClick={actions.cancelImport}>
            Cancel
          </button>
        )}
      </div>
    );
  }
  if (entry.action === "mail") return <MailChoice />;
  if (entry.action === "export") {
    // The file chooser also takes the export's zip or several shards; the unzipped folder needs
    // a folder chooser of its own.
    return (
      <>
        <button type="button" className="primary-card-action" onClick={choosers.chooseExport}>
          <FileJson size={14} aria-hidden="true" />
          Choose conversations.json
        </button>
        <button type="button" className="secondary-card-action" onClick={choosers.chooseExportFolder}>
          <FolderOpen size={13} aria-hidden="true" />
          Choose export folder
        </button>
      </>
    );
  }
  if (entry.action === "discord") {
    return (
      <button type="button" className="primary-card-action" onClick={choosers.chooseDiscordPackage}>
        <FileArchive size={14} aria-hidden="true" />
        Choose package.zip
      </button>
    );
  }
  if (entry.action === "history") {
    return (
      <button type="button" className="primary-card-action" onClick={choosers.chooseHistoryFiles}>
        <History size={14} aria-hidden="true" />
        Choose history files
      </button>
    );
  }
  return (
    <button type="button" className="primary-card-action" onClick={choosers.choosePhotoFolder}>
      <FolderHeart size={14} aria-hidden="true" />
      Choose a photo folder
    </button>
  );
}

// Files of any mix (a Maildir's messages are chosen as its files); and, when nothing in
// the mail said which is the user's, the question of whose address it mostly came from.
function MailChoice() {
  const question = usePageSelector((state) => state.ownAddressQuestion);
  const actions = usePageActions();
  const choosers = useChoosers();
  const yes = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (question !== null) yes.current?.focus();
  }, [question]);
  if (question !== null) {
    return (
      <div className="owner-question" role="group" aria-labelledby="owner-question-text">
        <p id="owner-question-text">{mailTexts.askOwnAddress(question)}</p>
        <button ref={yes} type="button" className="primary-card-action" onClick={() => void actions.answerOwnAddress(true)}>
          Yes, it is mine
        </button>
        <button type="button" className="secondary-card-action" onClick={() => void actions.answerOwnAddress(false)}>
          No
        </button>
      </div>
    );
  }
  return (
    <button type="button" className="primary-card-action" onClick={choosers.chooseMailFiles}>
      <Mails size={14} aria-hidden="true" />
      Choose mail, calendar or contacts files
    </button>
  );
}
