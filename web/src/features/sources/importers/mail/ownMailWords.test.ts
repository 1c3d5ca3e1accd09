import { describe, expect, it } from "vitest";
import { htmlToText } from "./htmlText";
import { ownMailWords } from "./ownMailWords";

describe("the user's own words of a sent mail", () => {
  it.each([
    ["a reply above Gmail's attribution", "Sounds good.\n\nOn Mon, Mar 4, 2024 at 9:12 AM Bob Builder <bob@example.net> wrote:\n> Lunch?\n> Bob", "Sounds good."],
    ["an attribution wrapped before its address", "Sounds good.\n\nOn Mon, Mar 4, 2024 at 9:12 AM Bob Builder <\nbob@example.net> wrote:\n> Lunch?", "Sounds good."],
    ["German", "Passt.\n\nAm 04.03.2024 um 09:12 schrieb Bob Builder <bob@example.net>:\n\n> Mittag?", "Passt."],
    ["Japanese", "了解です。\n\n2024年3月4日(月) 9:12 Bob Builder <bob@example.net>:\n> ランチ？", "了解です。"],
    ["Chinese, with a full-width colon", "好的。\n\n在 2024年3月4日 09:12，Bob <bob@example.net> 写道：\n> 午饭？", "好的。"],
    ["Russian", "Хорошо.\n\nпн, 4 мар. 2024 г. в 09:12, Bob <bob@example.net>:\n> Обед?", "Хорошо."],
    ["Outlook's header block, in German, under its rule", "Danke!\n\n________________________________\nVon: Bob Builder <bob@example.net>\nGesendet: Montag, 4. März 2024 09:12\nAn: Ada\nBetreff: Mittag\n\nWollen wir essen?", "Danke!"],
    ["Outlook's header block, in Polish", "Dzięki!\n\nOd: Bob <bob@example.net>\nWysłano: poniedziałek, 4 marca 2024\nDo: Ada\nTemat: obiad\n\nIdziemy?", "Dzięki!"],
    ["Gmail's forward", "FYI\n\n---------- Forwarded message ---------\nFrom: Bob Builder <bob@example.net>\nDate: Mon, Mar 4, 2024\nSubject: Plans\nTo: Ada <ada@example.org>\n\nTheir text", "FYI"],
    ["mutt's forward, its header block led by the date", "See below.\n\n----- Forwarded message from Bob Builder <bob@example.net> -----\n\nDate: Mon, 4 Mar 2024 09:12:00 +0000\nFrom: Bob Builder <bob@example.net>\nTo: Ada <ada@example.org>\nSubject: Plans\n\nTheir text\n\n----- End forwarded message -----", "See below."],
    ["Apple's forward", "For you.\n\nBegin forwarded message:\n\n> From: Bob Builder <bob@example.net>\n> Subject: Plans", "For you."],
    ["answers given inline, between the quoted lines", "On Mon, Bob wrote:\n> Lunch at 12?\nYes.\n\n> And the report?\nTomorrow.", "Yes. Tomorrow."],
    ["a signature", "Thanks\n-- \nAda Example\nExample Ltd", "Thanks"],
    ["links, addresses and phone numbers", "Call +44 20 7946 0000 or mail bob@example.net (see https://example.com/x?id=1 and <mailto:bob@example.net>)", "Call or mail (see and )"],
    ["where attachments stood", "Here it is [image: IMG_2041.jpg] and <scan.pdf>.", "Here it is and ."],
    ["nothing but the quote", "On Mon, Bob wrote:\n> Lunch?", ""],
  ])("%s", (_case, body, expected) => {
    expect(ownMailWords(body, null)).toBe(expected);
  });

  it("drops a line that only repeats the subject", () => {
    expect(ownMailWords("Plans for Friday\nSounds good, Plans for Friday it is.", "Re: AW: Plans for Friday")).toBe("Sounds good, Plans for Friday it is.");
  });

  it("is bounded by units and by UTF-8 bytes", () => {
    const cyrillic = ownMailWords("ж".repeat(5000), null);
    expect(cyrillic.length).toBe(2000);
    expect(ownMailWords("a".repeat(5000), null).length).toBe(4000);
    expect(ownMailWords("😀".repeat(3000), null)).toBe("😀".repeat(1000));
  });
});

describe("an HTML body as text", () => {
  it.each([
    ["Gmail's reply, its quote and signature dropped", '<div dir="ltr">Sounds good &amp; thanks!<br><div class="gmail_signature">Ada<br>Example Ltd</div></div><br><div class="gmail_quote"><div class="gmail_attr">On Mon Bob wrote:</div><blockquote class="gmail_quote" style="margin:0">Lunch?<div><div>Bob</div></div></blockquote></div>', "Sounds good & thanks!"],
    ["Outlook's reply: everything from its header block on", '<html><head><style>p { color: red }</style><title>Re: Lunch</title></head><body><p>Danke</p><div id="appendonsend"></div><hr><div id="divRplyFwdMsg"><b>Von:</b> Bob</div><div>Wollen wir?</div></body></html>', "Danke"],
    ["Outlook for Mac", '<div>Sure</div><span id="OLK_SRC_BODY_SECTION"><div><b>From: </b>Bob</div><blockquote>Lunch?</blockquote></span>', "Sure"],
    ["a script with markup inside, a comment", '<p>Hi<script>document.write("<p>not this</p>")</script><!-- nor <b>this</b> --> there</p>', "Hi there"],
    ["entities and blocks", "<p>caf&eacute; &#8364;5 &#x1F600; &lt;3 &unknown;</p><ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr></table>", "café €5 😀 <3 &unknown;\none\ntwo\na b"],
    ["only what was quoted", "<blockquote type=\"cite\"><div>old text</div></blockquote>", ""],
  ])("%s", (_case, html, expected) => {
    expect(htmlToText(html)).toBe(expected);
  });
});
