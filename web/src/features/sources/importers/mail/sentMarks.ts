// What tells the user's own sent mail apart without asking who they are: the Sent label of a
// Takeout export (written in the account's language), a Sent folder in the path of a picked
// file, and the marks mail programs leave on messages deleted but still on disk. Drafts, chats,
// spam and trash are never sent mail, whatever else a message carries.

import { decodeEncodedWords } from "./charsets";

// Gmail's system label, and the Sent folders of mail programs and servers, in the languages
// they are written in. Compared lower-cased, in NFC, with single spaces.
const SENT = [
  "sent", "sent mail", "sent messages", "sent items", "sent-mail", "sentmail",
  "gesendet", "gesendete elemente", "gesendete objekte", "gesendete nachrichten",
  "envoyés", "messages envoyés", "éléments envoyés", "courrier envoyé",
  "enviados", "elementos enviados", "correo enviado", "mensajes enviados", "enviats", "e-mails enviados", "itens enviados", "mensagens enviadas",
  "inviata", "inviati", "posta inviata", "elementi inviati", "messaggi inviati",
  "verzonden", "verzonden items", "verzonden berichten",
  "wysłane", "elementy wysłane",
  "отправленные", "отправленные письма", "надіслані", "изпратени",
  "送信済みメール", "送信済み", "送信済みアイテム", "送信済みトレイ",
  "已发邮件", "已发送", "已发送邮件", "寄件備份", "已傳送郵件", "寄件备份",
  "보낸편지함", "보낸 편지함", "보낸메일함",
  "odesláno", "odeslaná pošta", "skickat", "skickade", "skickade objekt", "sendt", "sendte elementer", "sendte", "lähetetyt",
  "gönderilmiş postalar", "gönderilenler", "σταλμένα", "απεσταλμένα", "elküldött levelek", "elküldött", "trimise", "odoslané",
  "terkirim", "thư đã gửi", "דואר יוצא", "البريد المرسل", "भेजा गया",
];

// Drafts, templates and the outbox were never sent; chats are not mail; spam and trash are not
// what the user keeps of their own. In the same languages.
const NEVER = [
  "drafts", "draft", "templates", "outbox", "unsent messages", "chat", "chats", "spam", "junk", "junk e-mail", "junk email", "bulk mail",
  "trash", "bin", "deleted", "deleted items", "deleted messages",
  "entwürfe", "vorlagen", "postausgang", "papierkorb", "gelöschte elemente", "gelöschte objekte", "junk-e-mail",
  "brouillons", "boîte d'envoi", "corbeille", "éléments supprimés", "pourriel", "courrier indésirable",
  "borradores", "papelera", "elementos eliminados", "correo no deseado", "bandeja de salida", "rascunhos", "lixeira", "lixo", "itens excluídos",
  "bozze", "cestino", "posta indesiderata", "elementi eliminati", "posta in uscita",
  "concepten", "prullenbak", "verwijderde items", "ongewenste e-mail", "postvak uit",
  "wersje robocze", "kosz", "elementy usunięte", "skrzynka nadawcza",
  "черновики", "корзина", "удаленные", "спам", "исходящие", "чаты", "чернетки", "кошик",
  "下書き", "ゴミ箱", "迷惑メール", "削除済みアイテム", "チャット",
  "草稿", "草稿箱", "已删除邮件", "垃圾邮件", "垃圾桶", "垃圾郵件", "已刪除郵件", "聊天", "即時通訊",
  "임시보관함", "휴지통", "스팸함", "채팅",
  "koncepty", "koš", "utkast", "papperskorgen", "kladder", "papirkurv", "luonnokset", "roskakori", "taslaklar", "çöp kutusu",
];

const normal = (name: string): string => name.normalize("NFC").toLowerCase().replace(/\s+/g, " ").trim();
const SENT_NAMES = new Set(SENT.map(normal));
const NEVER_NAMES = new Set(NEVER.map(normal));

// "sent" where the message is marked as sent, "never" where it must not count, null where
// nothing is said.
export type SentMark = "sent" | "never" | null;

function markOf(names: readonly string[]): SentMark {
  let mark: SentMark = null;
  for (const name of names) {
    const key = normal(name);
    if (NEVER_NAMES.has(key)) return "never";
    if (SENT_NAMES.has(key)) mark = "sent";
  }
  return mark;
}

// Takeout writes the labels as CSV, all of it in one encoded word where a label is not ASCII
// ("=?UTF-8?Q?Odesl=C3=A1no,Nep=C5=99e=C4=8Dten=C3=A9?=").
export function labelMark(value: string): SentMark {
  const decoded = decodeEncodedWords(value) ?? value;
  const labels: string[] = [];
  let label = "";
  let quoted = false;
  for (const character of decoded) {
    if (character === '"') quoted = !quoted;
    else if (character === "," && !quoted) {
      labels.push(label);
      label = "";
    } else label += character;
  }
  labels.push(label);
  return markOf(labels);
}

// The folder names a path segment gives: Thunderbird's "Sent" file and "Sent.sbd/" subfolders,
// an exported "Sent Messages.mbox/", Maildir++'s ".Sent", ".INBOX.Sent" and ".Sent.2019".
function folderNames(segment: string): string[] {
  const bare = segment.replace(/\.(?:mbox|mbx|sbd)$/i, "");
  return bare.startsWith(".") ? bare.slice(1).split(".") : [bare];
}

export function pathMark(path: string): SentMark {
  return markOf(path.split(/[\\/]/).flatMap(folderNames));
}

// Thunderbird keeps deleted messages until the folder is compacted (the Expunged flag, 0x0008,
// and IMAP's Deleted, 0x00200000); Maildir marks them with T ("trashed") in the file name.
export function isDeleted(mozillaStatus: string | null, mozillaStatus2: string | null, path: string): boolean {
  if (mozillaStatus !== null && (parseInt(mozillaStatus, 16) & 0x0008) !== 0) return true;
  if (mozillaStatus2 !== null && (parseInt(mozillaStatus2, 16) & 0x00200000) !== 0) return true;
  const flags = /[:!;]2,([A-Za-z]*)$/.exec(path);
  return flags !== null && flags[1].includes("T");
}
