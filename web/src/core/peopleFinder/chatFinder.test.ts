import { beforeAll, describe, expect, it } from "vitest";
import { createChatFinder } from "./chatFinder";
import { loadEnglishNames, type EnglishNames } from "./englishNames";
import { readConversationExport } from "../../features/sources/importers/conversationExport";

let english: EnglishNames;
beforeAll(async () => {
  english = await loadEnglishNames();
});

function find(messages: readonly string[]) {
  const finder = createChatFinder(english);
  messages.forEach((text, i) => finder.add(text, `2024-0${1 + (i % 9)}-15T12:00:00.000Z`));
  return finder.found();
}

// Each row: the user's messages, the name to find, and the relationship word beside it.
const people: Array<[string, string[], string, string | null]> = [
  ["latin: a relationship word, once", ["My sister Maya is moving in March."], "Maya", "sister"],
  ["latin: typed in lower case after a relationship word", ["my coworker dan keeps taking credit"], "Dan", "coworker"],
  ["latin: the name before the relationship word", ["Tom, my oldest friend, is getting married."], "Tom", "friend"],
  ["latin: greeted and met, twice, in lower case", ["hey amara, are you free", "i saw amara today"], "Amara", null],
  ["latin: unknown to the lexicon, something done with them", ["Kofi said the band plays Saturday.", "Dinner with Kofi was fun."], "Kofi", null],
  ["latin: a name that is also a word, capitalised inside a sentence", ["I told Will about the flat.", "Then Will and I got lost."], "Will", null],
  ["latin: a given name the lexicon knows, in two messages", ["I met Sofia at the gym.", "Yesterday Sofia called."], "Sofia", null],
  ["cyrillic: case forms brought together", ["моя сестра Наташа приехала", "Вчера я гуляла с Наташей"], "Наташа", "сестра"],
  ["cyrillic: only oblique forms, the nominative guessed", ["Я поспорил с Сергеем вчера", "У Сергея скоро свадьба"], "Сергей", null],
  ["cyrillic: an instrumental form alone", ["Мы с Наташей ходили в кино", "Потом я говорила с Наташей"], "Наташа", null],
  ["chinese: a full name after a relationship word", ["我姐姐王芳下个月结婚"], "王芳", "姐姐"],
  ["chinese: 小 and 老 names, twice", ["小美今天心情不好", "我和小美一起吃饭"], "小美", null],
  ["chinese: a surname and a title", ["李老师让我们写作文"], "李老师", "老师"],
  ["japanese: さん, twice", ["昨日は田中さんとランチした", "田中さんにメールを書いて"], "田中", null],
  ["japanese: 先生 is a relationship", ["山田先生に相談したい"], "山田", "先生"],
  ["japanese: a relationship word and の", ["友達のユキが引っ越す"], "ユキ", "友達"],
];

// Each row: the user's messages, and a word that must not be suggested from them.
const notPeople: Array<[string, string[], string]> = [
  ["a month", ["I moved in April.", "By April I want to be done.", "Since April I feel better."], "April"],
  ["a weekday", ["See you on Monday.", "Every Monday I run.", "Is Monday a holiday?"], "Monday"],
  ["a place", ["A trip to Lisbon in May.", "I live in Lisbon now.", "Lisbon is hilly."], "Lisbon"],
  ["a city the lexicon knows", ["Paris or Rome?", "We loved Paris.", "Is Paris expensive?"], "Paris"],
  ["a pet", ["My dog Biscuit chewed my shoe.", "How do I stop Biscuit chewing?"], "Biscuit"],
  ["a pet whose name is a given name", ["My cat Luna sleeps all day.", "Is Luna bored?"], "Luna"],
  ["a character by name", ["Why does Hermione help Harry?", "Is Hermione the smartest?"], "Hermione"],
  ["a character in a message about a book", ["In the novel, why is Elizabeth proud?", "In the book, does Elizabeth forgive him?"], "Elizabeth"],
  ["the assistant", ["Thanks ChatGPT, that helped.", "Hey ChatGPT, one more thing."], "ChatGPT"],
  ["a product", ["How do I learn Python fast?", "Is Python good for data?"], "Python"],
  ["a name that is a word, in lower case", ["i will go tomorrow", "i will call later", "my friend will come"], "Will"],
  ["a name that is a word, starting sentences", ["Hope you can help.", "Hope this is clear."], "Hope"],
  ["lower case after a relationship word that is a word", ["my friend group is weird", "my friend said no"], "Group"],
  ["cyrillic: a city in its case forms", ["Мы поехали в Москву", "Я живу в Москве"], "Москва"],
  ["cyrillic: a pet", ["Мой кот Барсик не ест", "Барсик заболел?"], "Барсик"],
  ["cyrillic: the courteous capital", ["Спасибо, Вы мне помогли", "Могу ли Вас спросить"], "Вы"],
  ["chinese: words that begin like names", ["我等了一个小时", "这本小说很好看", "老师说明天考试"], "小时"],
  ["japanese: roles and family words", ["お母さんと皆さんに話した", "店員さんが親切だった", "お母さんが来た"], "お母"],
  ["japanese: a pet", ["猫のミケちゃんが元気です", "ミケちゃんが寝ている"], "ミケ"],
];

describe("the ChatGPT people finder", () => {
  it.each(people)("finds %s", (_, messages, name, cue) => {
    const found = find(messages).find((person) => person.name === name);
    expect(found).toMatchObject({ source: "chatgpt", name, cue });
  });

  it.each(notPeople)("passes over %s", (_, messages, word) => {
    expect(find(messages).map((person) => person.name)).not.toContain(word);
  });

  it("counts the messages that mention a name, per month, lower case and possessive too", () => {
    const [maya] = find(["My sister Maya is moving.", "i saw maya yesterday", "Maya's birthday is on Friday.", "Nothing here."]);
    expect(maya).toMatchObject({ name: "Maya", messages: 3, months: { "2024-01": 1, "2024-02": 1, "2024-03": 1 } });
  });

  it("needs two messages where nothing names a relationship", () => {
    expect(find(["Kofi said the band plays Saturday."])).toEqual([]);
  });

  it("forgets what was added after a checkpoint", () => {
    const finder = createChatFinder(english);
    finder.add("My sister Maya is moving.", null);
    const restore = finder.checkpoint();
    finder.add("My brother Leo is visiting.", null);
    restore();
    expect(finder.found().map((person) => person.name)).toEqual(["Maya"]);
  });

  it("reads every user message of an export, beyond the kept ones, and never the assistant's", () => {
    const node = (id: string, role: string, text: string) => ({ message: { id, author: { role }, create_time: 1704067200, content: { parts: [text] } } });
    const mapping = Object.fromEntries(Array.from({ length: 250 }, (_, i) => [`u${i}`, node(`u${i}`, "user", `note ${i}`)]));
    mapping.late = node("late", "user", "My sister Maya called.");
    mapping.answer = node("answer", "assistant", "My sister Clara and my friend Gabriel say hello.");
    const result = readConversationExport([{ id: "c", title: "t", mapping }], new Date());
    expect(result.documents).toHaveLength(240);
    expect(result.found?.map((person) => person.name)).toEqual(["Maya"]);
  });

  it("finds relationship words without the English lexicon", () => {
    const finder = createChatFinder();
    finder.add("My sister Maya is moving.", "2024-01-05T12:00:00.000Z");
    expect(finder.found()).toEqual([{ source: "chatgpt", name: "Maya", messages: 1, months: { "2024-01": 1 }, cue: "sister" }]);
  });
});
