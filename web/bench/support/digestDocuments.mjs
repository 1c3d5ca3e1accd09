// A vault's worth of local documents shaped as the importers write them: messages a person
// wrote (ChatGPT and Discord, up to 4000 units, some in Chinese or Japanese), photo months and
// web domains. Words follow a long-tailed frequency, as in real writing, so the index holds a
// realistic spread of common and rare terms. The same count always gives the same documents.

import { repeatableNumbers } from "./repeatableNumbers.mjs";

const BODY_UNITS = 4000;
const PREVIEW_UNITS = 280;

// Fractions in [0, 1) from the benchmarks' repeatable numbers.
function fractions(start) {
  const next = repeatableNumbers(start);
  return () => next() / 4294967296;
}

const SYLLABLES = ["ka", "lo", "mi", "ren", "sa", "tor", "vel", "an", "dri", "po", "zu", "bel", "chi", "fen", "gar", "hol", "is", "jun", "kel", "mor", "nu", "or", "pra", "qui", "ros", "sel", "tan", "ul", "vin", "wes"];
const LATIN_WORDS = Array.from({ length: 20000 }, (_, i) => {
  let word = "";
  for (let n = i + 1; n > 0; n = Math.floor(n / SYLLABLES.length)) word += SYLLABLES[n % SYLLABLES.length];
  return word;
});
// Everyday words lead the list, so they are the common ones.
LATIN_WORDS.unshift("the", "and", "I", "to", "a", "of", "my", "we", "it's", "weekend", "garden", "café", "Maya", "friends", "work", "dinner", "tired", "trip", "résumé", "plans");

const CHINESE_WORDS = ["我们", "今天", "朋友", "工作", "周末", "学习", "电影", "吃饭", "晚上", "觉得", "非常", "喜欢", "时间", "一起", "京都", "红叶", "咖啡", "计划", "家人", "天气", "音乐", "旅行", "昨天", "明天", "公司", "项目", "问题", "开心", "有点", "累"];
const JAPANESE_WORDS = ["今日", "友達", "仕事", "週末", "映画", "大阪", "たこ焼き", "食べた", "行きたい", "です", "ました", "とても", "楽しかった", "電車", "時間", "家族", "天気", "音楽", "旅行", "明日", "会社", "また", "少し", "疲れた", "コーヒー", "散歩", "桜", "写真", "本", "夜"];

// Index i drawn with weight 1 / (i + 1): a few words are everywhere, most are rare.
function zipf(next, size) {
  return Math.min(size - 1, Math.floor(Math.exp(next() * Math.log(size + 1))) - 1);
}

function latinText(next, units) {
  const words = [];
  let length = 0;
  while (length < units) {
    const word = LATIN_WORDS[zipf(next, LATIN_WORDS.length)];
    words.push(next() < 0.08 ? `${word}.` : word);
    length += word.length + 1;
  }
  return words.join(" ").slice(0, units);
}

function unspacedText(next, units, words, stops) {
  let text = "";
  while (text.length < units) {
    text += words[zipf(next, words.length)];
    if (next() < 0.15) text += stops[Math.floor(next() * stops.length)];
  }
  return text.slice(0, units);
}

// Lengths of written messages: many short, a steady share near the 4000-unit bound.
function writtenUnits(next) {
  const roll = next();
  if (roll < 0.4) return 20 + Math.floor(next() * 280);
  if (roll < 0.75) return 300 + Math.floor(next() * 1700);
  return 2000 + Math.floor(next() * (BODY_UNITS - 2000));
}

function written(i, next, kind, title, body) {
  return {
    id: `${kind}-${i}`,
    sourceId: `local-${kind}`,
    sourceKind: kind,
    title,
    preview: body.slice(0, PREVIEW_UNITS),
    body,
    tags: ["local", kind, "user-authored"],
    updatedAt: new Date(Date.UTC(2024, 0, 1) + i * 3600_000).toISOString(),
    localOnly: true,
  };
}

function photoMonth(i, next) {
  const month = `${2000 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`;
  const count = 1 + Math.floor(next() * 400);
  return {
    id: `photos-${month}-${i}`,
    sourceId: "local-photos",
    sourceKind: "photos",
    title: `Photo rhythm · ${month}`,
    preview: `${count} selected images from this month.`,
    body: `Month: ${month}\nSelected image count: ${count}`,
    tags: ["local", "photos", "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  };
}

function webDomain(i, next) {
  const domain = `${LATIN_WORDS[zipf(next, 2000)]}${i}.com`;
  const lines = Array.from({ length: 36 }, (_, m) => `${2024 + Math.floor(m / 12)}-${String((m % 12) + 1).padStart(2, "0")}: ${1 + Math.floor(next() * 300)} visits`);
  return {
    id: `web-${domain}`,
    sourceId: "local-web-rhythm",
    sourceKind: "browser_rhythm",
    title: `Web rhythm · ${domain}`,
    preview: `Visits across 36 months.`,
    body: [`Domain: ${domain}`, ...lines].join("\n"),
    tags: ["local", "browser_rhythm", "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  };
}

/** `count` documents: 60 % English messages, 10 % Chinese, 10 % Japanese, 10 % photo months, 10 % web domains. */
export function digestDocuments(count) {
  const next = fractions(20261217);
  return Array.from({ length: count }, (_, i) => {
    switch (i % 10) {
      case 6:
        return written(i, next, "chatgpt", "我的周末", unspacedText(next, writtenUnits(next), CHINESE_WORDS, ["，", "。", "！"]));
      case 7:
        return written(i, next, "discord", "Discord · direct message", unspacedText(next, writtenUnits(next), JAPANESE_WORDS, ["、", "。"]));
      case 8:
        return photoMonth(i, next);
      case 9:
        return webDomain(i, next);
      default:
        return i % 2
          ? written(i, next, "discord", "Discord · server channel", latinText(next, writtenUnits(next)))
          : written(i, next, "chatgpt", `Plans ${LATIN_WORDS[zipf(next, 500)]}`, latinText(next, writtenUnits(next)));
    }
  });
}
