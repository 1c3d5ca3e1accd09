// Where a name stands in the user's own messages: after a relationship word ("my sister Maya",
// "моя сестра Наташа", "我姐姐王芳", "姉のユキ"), before one ("Dan, my coworker"), greeted or
// thanked ("hey Maya"), in something done with a person ("lunch with Tom", "Priya said"), or
// with a marker that only names carry (田中さん, 小美, 王老师). Also where a word is a pet, a
// place or a character instead.

export type Script = "latin" | "cyrillic" | "chinese" | "japanese";

export type Sighting =
  | { as: "cue"; script: Script; word: string; cue: string }
  | { as: "address" | "personal" | "pet" | "place"; script: Script; word: string }
  | { as: "marked"; script: Script; word: string; cue: string | null };

const LATIN_NAME = String.raw`(\p{Script=Latin}[\p{Script=Latin}\p{M}]*(?:-\p{Script=Latin}[\p{Script=Latin}\p{M}]*)?)(?![\p{L}\p{M}])`;
const MODIFIERS = String.raw`(?:(?:little|older|younger|big|baby|best|old|new|dear|twin|step|half|late|former|favou?rite|oldest|eldest|youngest|close|good|lovely|sweet)\s+){0,2}`;
const RELATIONS =
  "sister|brother|sis|mom|mum|mother|mama|dad|father|papa|wife|husband|partner|spouse|girlfriend|boyfriend|gf|bf|fianc[ée]e?|friend|bestie|bff|pal|" +
  "coworker|co-worker|colleague|boss|manager|supervisor|neighbou?r|cousin|aunt|auntie|uncle|son|daughter|grandma|grandmother|granny|nana|grandpa|" +
  "grandfather|grandson|granddaughter|niece|nephew|roommate|flatmate|housemate|classmate|teammate|therapist|counsell?or|mentor|teacher|tutor|coach|" +
  "landlord|landlady|ex|stepmom|stepdad|stepsister|stepbrother|(?:mother|father|sister|brother)-in-law|kid|child|crush|doctor";
const PETS = "dog|cat|puppy|pup|kitten|kitty|pet|hamster|rabbit|bunny|parrot|bird|horse|pony|turtle|tortoise|lizard|snake|goldfish|ferret|guinea pig";

// Something done with a person, just before their name: "told Dan", "lunch with Tom".
const DONE_WITH =
  String.raw`text(?:ed|ing)?|messag(?:ed|ing)|e-?mail(?:ed|ing)|call(?:ed|ing)?|tell(?:ing)?|told|ask(?:ed|ing)?|invit(?:e|ed|ing)|remind(?:ed)?|met|meet(?:ing)?|saw|seeing|hugg?(?:ed)?|forgive|dating|marr(?:y|ied)|` +
  String.raw`(?:talk(?:ed|ing)?|spoke|speak(?:ing)?|write|wrote|writing|repl(?:y|ied|ying)|respond(?:ed)?|apologi[sz]ed?|lunch|dinner|coffee|drinks|time|out|fight|argument|trip|walk|date|gift|present|card|note|letter|message|text|e-?mail)\s+(?:to|with|for)`;
const latin = (source: string) => new RegExp(source, "giu");
// Each pattern runs only where a plain test of its fixed words passes first: the patterns with
// Unicode classes cost tens of microseconds a message, and most messages hold none of the words.
const quick = (source: string) => new RegExp(source, "i");
// The same words tested at once on the lower-case text, where a test that ignores case is slower.
const HAS_RELATION = quick(String.raw`\b(?:${RELATIONS})\b`);
const HAS_PET = quick(String.raw`\b(?:${PETS})\b`);

const LATIN_PATTERNS: Array<{ as: Sighting["as"]; when: RegExp; pattern: RegExp; name: 1 | 2 }> = [
  { as: "cue", when: HAS_RELATION, pattern: latin(String.raw`\bmy\s+${MODIFIERS}(${RELATIONS})(?:\s*,\s*|\s+)(?:(?:named|called)\s+)?${LATIN_NAME}`), name: 2 },
  { as: "cue", when: HAS_RELATION, pattern: latin(String.raw`\ba\s+${MODIFIERS}(${RELATIONS})\s+(?:named|called)\s+${LATIN_NAME}`), name: 2 },
  { as: "cue", when: HAS_RELATION, pattern: latin(String.raw`${LATIN_NAME}\s*(?:,|\(|-|–|—|\bis)\s*my\s+${MODIFIERS}(${RELATIONS})\b`), name: 1 },
  { as: "pet", when: HAS_PET, pattern: latin(String.raw`\bmy\s+${MODIFIERS}(${PETS})(?:\s*,\s*|\s+)(?:(?:named|called)\s+)?${LATIN_NAME}`), name: 2 },
  { as: "pet", when: HAS_PET, pattern: latin(String.raw`\b(?:a|our|the)\s+(${PETS})\s+(?:named|called)\s+${LATIN_NAME}`), name: 2 },
  { as: "pet", when: HAS_PET, pattern: latin(String.raw`${LATIN_NAME}\s*(?:,|\(|-|–|—|\bis)\s*(?:my|our)\s+${MODIFIERS}(${PETS})\b`), name: 1 },
  {
    as: "address",
    when: quick(String.raw`\b(?:hi|hey|hello|dear|heya|hiya)\b`),
    pattern: latin(String.raw`(?:^|[.!?\n"“(]\s*)(?:hi|hey|hello|dear|heya|hiya)\s*,?\s+${LATIN_NAME}`),
    name: 1,
  },
  {
    as: "address",
    when: quick(String.raw`\b(?:thanks|thank\s+you|happy\s+birthday|congrats|congratulations|love\s+you|miss\s+you|good\s+morning|good\s+night)\b`),
    pattern: latin(String.raw`\b(?:thanks|thank\s+you|happy\s+birthday|congrats|congratulations|love\s+you|miss\s+you|good\s+morning|good\s+night)\s*,?\s+${LATIN_NAME}`),
    name: 1,
  },
  {
    as: "personal",
    when: quick(String.raw`\b(?:${DONE_WITH})\s`),
    pattern: latin(
      String.raw`\b(?:${DONE_WITH})\s+${LATIN_NAME}`,
    ),
    name: 1,
  },
  {
    as: "personal",
    when: quick(String.raw`\s(?:and\s+I|and\s+me|said|says|told\s+me|asked\s+me|texted|called\s+me|thinks|wants|keeps|invited\s+me|is\s+coming|came\s+over|loves|hates)\b`),
    pattern: latin(
      String.raw`${LATIN_NAME}\s+(?:and\s+I\b|and\s+me\b|said|says|told\s+me|asked\s+me|texted|called\s+me|thinks|wants|keeps|invited\s+me|is\s+coming|came\s+over|loves|hates)`,
    ),
    name: 1,
  },
  {
    as: "personal",
    when: quick(String.raw`['’]s\s`),
    pattern: latin(
      String.raw`${LATIN_NAME}['’]s\s+(?:birthday|wedding|party|mom|dad|mum|mother|father|house|place|apartment|flat|kids|son|daughter|husband|wife|boyfriend|girlfriend|partner|job|new|car|family|parents)\b`,
    ),
    name: 1,
  },
  {
    as: "place",
    when: /\b(?:in|to)\s+[A-ZÀ-ÖØ-Þ]/,
    pattern: latin(
      String.raw`\b(?:in|(?:trip|flight|travel(?:l?ing|l?ed)?|fly(?:ing)?|flew|mov(?:e|ed|ing)|drive|drove|going|went|go)\s+to|(?:live[sd]?|living|born|based|stay(?:ing|ed)?)\s+in)\s+${LATIN_NAME}(?!['’])`,
    ),
    name: 1,
  },
];

const FICTION_WORDS =
  /\b(?:characters?|novels?|books?|movies?|films?|show|series|episodes?|seasons?|chapters?|story|stories|fanfic|anime|manga|games?|villains?|protagonist|heroine|fictional|plot|trilogy|saga|sitcom|comics?|marvel|disney|pixar|netflix)\b/;
const FICTION_ELSEWHERE = /книг|роман[аеу]?(?!\p{L})|фильм|сериал|персонаж|мульт|аниме|漫画|アニメ|小説|ゲーム|キャラ|映画|ドラマ|小说|电影|电视剧|动漫|游戏|角色/iu;
const ASCII_ONLY = /^[\x00-\x7f]*$/;

// The message mentions a book, a film, a show or a game: names in it may be characters.
export function aboutFiction(text: string): boolean {
  return FICTION_WORDS.test(text.toLowerCase()) || (!ASCII_ONLY.test(text) && FICTION_ELSEWHERE.test(text));
}

const CYRILLIC_NAME = String.raw`(\p{Lu}[\p{Ll}\p{M}]+)`;
const NOT_AFTER_LETTER = String.raw`(?<!\p{L})`;
// Stems of relationship words and the word each stands for.
const RUSSIAN_RELATIONS: Array<[string, string]> = [
  ["сестр", "сестра"],
  ["брат", "брат"],
  ["мам", "мама"],
  ["пап", "папа"],
  ["муж", "муж"],
  ["жен", "жена"],
  ["подруг", "подруга"],
  ["друг", "друг"],
  ["друз", "друг"],
  ["коллег", "коллега"],
  ["начальни", "начальник"],
  ["сосед", "сосед"],
  ["парн", "парень"],
  ["девушк", "девушка"],
  ["бабушк", "бабушка"],
  ["дедушк", "дедушка"],
  ["доч", "дочь"],
  ["сын", "сын"],
  ["тёт", "тётя"],
  ["тет", "тётя"],
  ["дяд", "дядя"],
  ["однокурсни", "однокурсник"],
  ["одноклассни", "одноклассник"],
  ["племянни", "племянник"],
  ["учител", "учитель"],
  ["преподавател", "преподаватель"],
];
const RUSSIAN_RELATION = RUSSIAN_RELATIONS.map(([stem]) => stem).join("|");
const RUSSIAN_MINE = "(?:мо[йяеи]|моей|моего|моему|моим|моими|моих)";
const cyrillic = (source: string) => new RegExp(source, "gu");

const CYRILLIC_PATTERNS: Array<{ as: Sighting["as"]; pattern: RegExp; name: 1 | 2 }> = [
  { as: "cue", pattern: cyrillic(String.raw`${NOT_AFTER_LETTER}((?:${RUSSIAN_RELATION})\p{Ll}*)\s+${CYRILLIC_NAME}`), name: 2 },
  { as: "cue", pattern: cyrillic(String.raw`${CYRILLIC_NAME}\s*[,(–—-]\s*${RUSSIAN_MINE}\s+((?:${RUSSIAN_RELATION})\p{Ll}*)`), name: 1 },
  {
    as: "pet",
    pattern: cyrillic(String.raw`${NOT_AFTER_LETTER}((?:кот|кошк|собак|пёс|пес|щен|котён|котен|хомяк|попуга)\p{Ll}*)\s+${CYRILLIC_NAME}`),
    name: 2,
  },
  {
    as: "address",
    pattern: cyrillic(String.raw`${NOT_AFTER_LETTER}(?:[Пп]ривет|[Зз]дравствуй(?:те)?|[Сс]пасибо|[Дд]орог(?:ая|ой))\s*,?\s+${CYRILLIC_NAME}`),
    name: 1,
  },
  { as: "place", pattern: cyrillic(String.raw`${NOT_AFTER_LETTER}(?:в|во|из|на|под|над|до|около|через)\s+${CYRILLIC_NAME}`), name: 1 },
];

function cyrillicCue(word: string): string {
  const lower = word.toLowerCase();
  return RUSSIAN_RELATIONS.find(([stem]) => lower.startsWith(stem))?.[1] ?? lower;
}

// The hundred most common Chinese surnames.
const SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤";
// Characters that often make a given name after 小 or 阿.
const GIVEN = "美明红丽芳华伟强杰军敏静玲雪婷娟梅兰英龙飞刚峰波勇平宇文云莉娜琳慧磊鹏涛斌浩凯晨冬春秋花珍珠宝燕霞萍月星阳亮辉东青清菲琪倩薇蕾悦欣怡佳嘉乐安宁康健毅诚俊";
// Words that begin like a name and are not one.
const CHINESE_WORDS = new Set(
  "小时 小说 小孩 小心 小区 小学 小组 小姐 小吃 小狗 小猫 小鸟 小事 小气 小费 小麦 小型 小数 小店 小屋 小镇 小河 小路 小米 小红书 小明星 小宝宝 小美女 老师 老板 老公 老婆 老家 老人 老是 老实 老大 老鼠 老虎 老爸 老妈 老年 老友 老乡 老外 老总 老兄 老弟 老姐 老哥 老天 老子 老头 阿姨 阿拉 阿里 阿根廷 阿富汗 阿拉伯 阿胶 阿婆 阿公 阿爸 阿妈".split(" "),
);
const CHINESE_TITLES = "老师|先生|女士|小姐|阿姨|叔叔|医生|同学|教授|经理|师傅";
const CHINESE_RELATIONS =
  "好朋友|朋友|姐姐|妹妹|哥哥|弟弟|妈妈|爸爸|同事|老板|男朋友|女朋友|男友|女友|老公|老婆|室友|同学|表姐|表妹|表哥|表弟|闺蜜|邻居|上司|领导|女儿|儿子|奶奶|爷爷|外婆|姥姥|舅舅|姑姑|师傅|同桌|对象";
// After a one-character given name, the words that usually follow a name.
const AFTER_NAME = "说和跟的是在也很要想给把被问告让请去来一都就还最今昨明又已会能了吗呢吧啊刚总从对不没喜觉下上这那每过前后正早晚，。！？、 ";

const CHINESE_RELATION_NAME = new RegExp(
  String.raw`我(?:的)?(${CHINESE_RELATIONS})(?:的)?([${SURNAMES}]\p{Script=Han}{1,2}|[小阿][${GIVEN}${SURNAMES}]|老[${SURNAMES}])`,
  "gu",
);
const CHINESE_MARKED = new RegExp(String.raw`([小阿])([${GIVEN}${SURNAMES}])|老([${SURNAMES}])`, "gu");
const CHINESE_TITLED = new RegExp(String.raw`(?<![我你他她])([${SURNAMES}])(${CHINESE_TITLES})`, "gu");

const CHINESE_CUE = new RegExp(`[我小阿老]|${CHINESE_TITLES}`);

// A full name after a relationship word: the surname and one given character where the next
// character usually follows a name, else two.
function chineseFullName(found: string): string {
  if (found.length === 3 && AFTER_NAME.includes(found[2])) return found.slice(0, 2);
  return found;
}

const JAPANESE_HONORIFIC = "さん|くん|君|ちゃん|先生|先輩|様|さま";
const JAPANESE_NAME = String.raw`[\p{Script=Han}々]{1,3}|[\p{Script=Katakana}ー]{2,8}|[\p{Script=Hiragana}]{2,3}`;
const JAPANESE_MARKED = new RegExp(String.raw`(?<![\p{Script=Han}々])(${JAPANESE_NAME})(${JAPANESE_HONORIFIC})`, "gu");
const JAPANESE_RELATIONS = "姉|妹|兄|弟|母|父|友達|友人|同僚|上司|先輩|後輩|彼氏|彼女|夫|妻|旦那|嫁|娘|息子|祖母|祖父|いとこ|親友|ルームメイト|同級生|先生";
const JAPANESE_RELATION_NAME = new RegExp(String.raw`(${JAPANESE_RELATIONS})の(${JAPANESE_NAME})`, "gu");
const JAPANESE_PET = new RegExp(String.raw`(?:猫|犬|ねこ|いぬ|ネコ|イヌ|ペット|わんこ|にゃんこ)の(${JAPANESE_NAME})`, "gu");
// Honorifics a relationship is known by; さん, くん and ちゃん say only that a name is there.
const JAPANESE_CUE_HONORIFICS = new Set(["先生", "先輩"]);
// What stands before さん or ちゃん and is not a name: people by role, family words, animals.
const JAPANESE_WORDS = new Set(
  "皆 客 赤 店員 大家 運転手 医者 歯医者 看護師 社長 部長 課長 彼女 彼氏 猫 犬 神 王 姫 本屋 八百屋 業者 警察 駅員 担当 担任 隣 奥 娘 息子 嫁 旦那 孫 兄 姉 弟 妹 母 父 友達 みな みんな おば おじ ばあ じい".split(" "),
);

function japaneseWord(name: string): boolean {
  return JAPANESE_WORDS.has(name) || /^[おご]/u.test(name);
}

// Every pattern's fixed words at once: most messages hold none, and one scan says so.
const ANY_LATIN_CUE = new RegExp([...new Set(LATIN_PATTERNS.filter(({ as }) => as !== "place").map(({ when }) => when.source))].join("|").replaceAll("\\s+I", "\\s+i"));
const PLACE_CUE = LATIN_PATTERNS.find(({ as }) => as === "place")?.when ?? /$^/;

const HAN_OR_KANA = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;
const KANA = /[\p{Script=Hiragana}\p{Script=Katakana}]/u;
const CYRILLIC_LETTER = /\p{Script=Cyrillic}/u;

/** Every place in one message where a name, a pet or a place may stand. */
export function sightingsIn(text: string): Sighting[] {
  const found: Sighting[] = [];
  const lower = text.toLowerCase();
  const cues = ANY_LATIN_CUE.test(lower);
  for (const { as, when, pattern, name } of cues || PLACE_CUE.test(text) ? LATIN_PATTERNS : []) {
    if (!when.test(text)) continue;
    for (const match of text.matchAll(pattern)) {
      const word = match[name];
      if (as === "cue") found.push({ as, script: "latin", word, cue: match[name === 1 ? 2 : 1].toLowerCase() });
      else found.push({ as, script: "latin", word } as Sighting);
    }
  }
  if (CYRILLIC_LETTER.test(text)) {
    for (const { as, pattern, name } of CYRILLIC_PATTERNS) {
      for (const match of text.matchAll(pattern)) {
        const word = match[name];
        if (as === "cue") found.push({ as, script: "cyrillic", word, cue: cyrillicCue(match[name === 1 ? 2 : 1]) });
        else found.push({ as, script: "cyrillic", word } as Sighting);
      }
    }
  }
  if (HAN_OR_KANA.test(text)) found.push(...eastAsianSightings(text));
  return found;
}

function eastAsianSightings(text: string): Sighting[] {
  const found: Sighting[] = [];
  // Japanese first: a message with kana is Japanese, and its kanji names are too.
  const japanese = KANA.test(text);
  if (japanese) {
    for (const [, cue, name] of text.matchAll(JAPANESE_RELATION_NAME)) {
      if (!japaneseWord(name)) found.push({ as: "cue", script: "japanese", word: name, cue });
    }
    for (const [, name] of text.matchAll(JAPANESE_PET)) found.push({ as: "pet", script: "japanese", word: name });
    for (const [, name, honorific] of text.matchAll(JAPANESE_MARKED)) {
      if (japaneseWord(name)) continue;
      found.push({ as: "marked", script: "japanese", word: name, cue: JAPANESE_CUE_HONORIFICS.has(honorific) ? honorific : null });
    }
    return found;
  }
  if (!CHINESE_CUE.test(text)) return found;
  for (const [, cue, name] of text.matchAll(CHINESE_RELATION_NAME)) {
    const word = /^[小阿老]/u.test(name) ? name.slice(0, 2) : chineseFullName(name);
    if (!CHINESE_WORDS.has(word)) found.push({ as: "cue", script: "chinese", word, cue });
  }
  for (const match of text.matchAll(CHINESE_MARKED)) {
    const word = match[0];
    const next = text.slice(match.index, match.index + 3);
    if (!CHINESE_WORDS.has(word) && !CHINESE_WORDS.has(next)) found.push({ as: "marked", script: "chinese", word, cue: null });
  }
  for (const [word, , title] of text.matchAll(CHINESE_TITLED)) {
    if (!CHINESE_WORDS.has(word)) found.push({ as: "marked", script: "chinese", word, cue: title });
  }
  return found;
}
