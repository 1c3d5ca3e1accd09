// Words that look like names and are not, and the one way a Cyrillic name's case forms are
// brought together. Shared by both finders and by the count of a typed name.

const words = (text: string) => new Set(text.split(/\s+/).filter(Boolean));

// Lower-case words that follow a greeting or a relationship word far more often than a name
// does ("hey there", "my friend said", "thanks so much").
export const COMMON_WORDS = words(`
  a an the and or but so if then than that this these those there here what why how when where
  who whom whose which while because though although also too very really just only even still
  again already always never ever often sometimes now today tonight tomorrow yesterday soon later
  i me my mine you your yours he him his she her hers it its we us our they them their myself
  yourself himself herself itself ourselves themselves everyone everybody anyone anybody someone
  somebody all both each every some any none no not nor yes yeah yep yup nope nah ok okay okey k kk
  is am are was were be been being do does did done doing have has had having get gets got getting
  go goes went going gone come comes came coming say says said saying tell tells told ask asks
  asked make makes made take takes took see saw seen know knows knew think thinks thought want
  wants wanted like likes liked love loves loved need needs needed keep keeps kept try tries tried
  feel feels felt look looks looked give gives gave let lets call calls called text texted
  would can could should shall might must won't can't don't didn't isn't wasn't
  to of in on at by for from with about into over after before under between through during
  without against among up down out off away back around
  man men bro bruh dude guys guy girl girls boys boy babe baby dear honey sweetie buddy mate pal
  fam sis everyone y'all yall folks team friend friends
  lol lmao lmfao rofl haha hahaha hehe omg wow oh ah ahh uh um hmm hm ugh oops yay welp wait
  well so sure right true same fine good great nice cool awesome alright anyway anyways btw
  tbh imo idk ngl fr ikr np thx ty thanks thank please sorry hi hey hello yo bye night morning
  first last next one two new old little big best other another much many more most less least
  such own same whole half lot lots thing things stuff something nothing everything anything
  time day week month year life work home school job group situation problem issue
  actually basically literally seriously honestly probably maybe perhaps definitely totally
  kind sort bit
  ну да нет ладно короче слушай кстати блин спасибо привет пока так вот ок окей ага угу ой ах давай
  смотри знаешь честно конечно может наверное просто вообще ребята народ друг подруга
`);

// Names that are also everyday words: only a capital letter inside a sentence makes them a name.
export const NAMES_THAT_ARE_WORDS = words(`
  will mark hope grace rose joy faith bill art dawn summer may april june august jack frank pat
  rob sue penny ruby amber iris lily ivy daisy holly hazel olive pearl ginger chase hunter mason
  carter drew gene sky river angel autumn sage ray max jay bob don rich sandy harmony melody honey
  candy brook cliff dale glen wade buck sunny rocky rusty win van bella rex destiny trinity
  heather violet robin crystal storm misty star sterling page skip sonny reed grant
`);

export const MONTHS = words(`
  january february march april may june july august september october november december
  jan feb mar apr jun jul aug sep sept oct nov dec
  январь января январе февраль февраля феврале март марта марте апрель апреля апреле май мая мае
  июнь июня июне июль июля июле август августа августе сентябрь сентября сентябре октябрь октября
  октябре ноябрь ноября ноябре декабрь декабря декабре
`);

export const WEEKDAYS = words(`
  monday tuesday wednesday thursday friday saturday sunday mon tue tues wed thu thur thurs fri sat
  sun weekend christmas easter halloween thanksgiving
  понедельник вторник среда среду четверг пятница пятницу суббота субботу воскресенье
`);

// The assistant a ChatGPT export talks to, under the names users give it, and this app's own.
export const ASSISTANT_NAMES = words(`
  chatgpt gpt gpt-4 gpt4 openai assistant lioro halvora dall-e dalle siri alexa copilot gemini bard
  ai bot
`);

// Characters users ask about by name; a name in a message about a book, film, show or game is
// treated the same way.
export const FICTIONAL_NAMES = words(`
  hermione gandalf frodo bilbo dumbledore voldemort sherlock batman superman spiderman pikachu yoda
  vader katniss legolas aragorn sauron shrek simba naruto goku gollum snape hagrid elsa olaf
  moana mario luigi zelda sonic homer bart darcy gatsby ahab hamlet romeo juliet macbeth dracula
  frankenstein
  гарри гермиона шерлок онегин раскольников печорин
`);

// Places that a capital letter inside a sentence also marks, in the scripts the finder reads
// without a dictionary.
export const CYRILLIC_PLACES = words(`
  москва москве москвы москву петербург петербурге питер питере питера россия россии киев киеве
  минск минске казань казани сочи новосибирск новосибирске екатеринбург екатеринбурге крым крыму
  европа европе европу америка америке америку германия германии франция франции лондон лондоне
  париж париже турция турции израиль израиле
`);

const LATIN = /\p{Script=Latin}/u;
const CYRILLIC = /\p{Script=Cyrillic}/u;
const UPPER = /^\p{Lu}/u;

export function isLatinWord(word: string): boolean {
  return LATIN.test(word);
}

export function isCyrillicWord(word: string): boolean {
  return CYRILLIC.test(word);
}

export function startsUpper(word: string): boolean {
  return UPPER.test(word);
}

// Case endings, longest first. A stem keeps at least three letters, so short names are left whole.
const CASE_ENDINGS = ["ами", "ями", "ого", "его", "ому", "ему", "ой", "ей", "ою", "ею", "ом", "ем", "ам", "ям", "ах", "ях", "а", "я", "у", "ю", "е", "ы", "и", "о", "ь", "й"];
const MIN_STEM = 3;

/**
 * A crude stem of a lower-case Cyrillic word, for bringing a name's case forms together:
 * Наташа, Наташи, Наташей → наташ; Сергей, Сергея, Сергеем → серг. Names whose vowel drops
 * (Павел, Павла) stay apart.
 */
export function cyrillicStem(word: string): string {
  let stem = word.replaceAll("ё", "е");
  for (const ending of CASE_ENDINGS) {
    if (stem.endsWith(ending) && stem.length - ending.length >= MIN_STEM) {
      stem = stem.slice(0, -ending.length);
      break;
    }
  }
  // Сергей and Сергея part after one ending: the е before it goes too.
  if (stem.endsWith("е") && stem.length > MIN_STEM) stem = stem.slice(0, -1);
  return stem;
}

// How a word is compared: lower case, and Cyrillic by its stem.
export function wordKey(word: string): string {
  const lower = word.toLowerCase();
  // Cyrillic and its supplement: U+0400 to U+052F.
  const first = lower.charCodeAt(0);
  return first >= 0x400 && first <= 0x52f ? cyrillicStem(lower) : lower;
}

const SIBILANT_BEFORE = /[жшчщц]$/;
const CONSONANT_PAIR_BEFORE = /[бвгджзклмнпрстфхцчшщ]{2}$/;

/**
 * The likely nominative of a Cyrillic name seen in one case form: Наташей → Наташа,
 * Катей → Катя, Иваном → Иван, Сергеем → Сергей. Forms already nominative stay.
 */
export function cyrillicNominative(form: string): string {
  const lower = form.toLowerCase();
  const swap = (cut: number, add: string) => form.slice(0, form.length - cut) + add;
  const before = (cut: number) => lower.slice(0, lower.length - cut);
  if (lower.endsWith("ем") && before(2).endsWith("е")) return swap(2, "й");
  if (/[ое]м$/.test(lower) && lower.length > 4) return swap(2, "");
  if (lower.endsWith("ой")) return swap(2, "а");
  // Сергей, Андрей, Алексей: -ей after two consonants is a man's name as it stands.
  if (lower.endsWith("ей") && !CONSONANT_PAIR_BEFORE.test(before(2))) return swap(2, SIBILANT_BEFORE.test(before(2)) ? "а" : "я");
  if (lower.endsWith("у") && lower.length > 3) return swap(1, "а");
  if (lower.endsWith("ю") && lower.length > 3) return swap(1, "я");
  return form;
}

// A Latin name as it is shown: the user's own capitals, or a capital first letter where the
// user typed none.
export function shownLatin(word: string): string {
  return startsUpper(word) ? word : word.charAt(0).toUpperCase() + word.slice(1);
}
