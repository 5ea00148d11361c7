// The texts of the explanations, and their formatting.
#include "maptext/explanation.h"

#include <cstring>

#include "maptext/text.h"

namespace {

// The first line of every summary of codes that became wrecks.
constexpr const char* kWrecksWhat =
    "{name}: {count} codes lie outside {tablecodes} and were written as 84 = wreck: {detail}";
// FormatExplanation picks this text when the count is exactly 1, because the noun and both verbs
// change with it: "1 code lies ... and was" against "3 codes lie ... and were". The rest has to
// stay in step with kWrecksWhat, since both serve the same causes.
constexpr const char* kWrecksWhatOfOne =
    "{name}: 1 code lies outside {tablecodes} and was written as 84 = wreck: {detail}";

// Rewrites a map's line ends as CR LF, both from LF and from CR alone.
constexpr const char* kPowerShellCrLf =
    "save it with CR LF line ends, which both layouts read; in PowerShell: "
    "(Get-Content '{name}') | Set-Content '{name}'";

// The same on the page, where the user saves the file again in an editor.
constexpr const char* kPageCrLf =
    "open it in a text editor and save it again with Windows (CR LF) line ends, which both layouts read";

// The two lines of an explanation. In them {name} stands for the subject,
// {program} for the program's name, {code} for the failure code in three
// digits, {line}, {codefound}, {codedue}, {answer}, {takenas}, {minimum},
// {maximum}, {lastcode}, {entriespast}, {count} and {linetext} for the facts,
// {codebefore} for the code before {codefound}, {detail} and {owner} for a link and
// its owner, and {endkeys} for the keys that end the console input.
struct Words {
  // The key that TextOf compares. The rows of kTexts fill these fields by position, so a new field
  // belongs at the end, and a row that sets a later field has to write nullptr for the optional
  // ones it skips.
  Cause cause;
  // Must not be null: PutLine takes it as a string_view, which measures the text up to its closing
  // zero.
  const char* what;
  // "No advice" is written as "" and not as nullptr, because this pointer becomes a string_view
  // before PutLine tests it for being empty.
  const char* advice;  // empty for a warning of one line
  // Left null where the general advice fits Windows too; FormatExplanation then keeps `advice`.
  const char* windowsAdvice = nullptr;  // where Windows has other keys or tools
  // Null where the first line reads well for every count. MapsNotDone, for example, leaves it
  // null, so a count of 1 still gives "1 of 5 maps done".
  const char* whatOfOne = nullptr;      // the first line when {count} is 1, where it differs
  // Takes precedence over both other advices when the conventions say that the words go to a page.
  // Where it is null, the page shows what the command line would show.
  const char* pageAdvice = nullptr;     // on the page in a browser, where the advice names a command
};

// One row for each cause, found by a search from the top, so a second row for the same cause would
// not be reached. The order is free except for the first row, which TextOf also gives for a cause
// that has no row. A key in braces has to be one that PutPattern knows: an unknown key leaves a
// gap in the line and reports nothing.
const Words kTexts[] = {
    {Cause::NoSuchFile, "{name}: no such file (failure {code})",
     "check the name, and run {program} in the folder that holds the file or type its path"},
    {Cause::QuotedName, "{name}: no such file (failure {code})",
     "neither the name as typed nor the name inside its quotes names a file: check the name"},
    {Cause::InvalidName, "{name}: no file can have this name (failure {code})",
     "remove the control characters (on Windows also any of <>:\"|?*) from the name"},
    {Cause::AnswersInUtf16, "{name}: no file can have this name (failure {code})",
     "the answers look saved as Unicode (UTF-16): save them as ANSI or UTF-8 (in Notepad: File, Save As, Encoding)"},
    {Cause::NameTooLong, "{name}: the name is too long (failure {code})",
     "use a shorter path, or run {program} in the folder that holds the file"},
    {Cause::NoSuchFolder, "{name}: a folder in the name does not exist (failure {code})",
     "check the folders of the path, or run {program} in the folder that holds the file"},
    {Cause::LinkLoop, "{name}: too many links in a row, or links that lead in a circle (failure {code})",
     "see where the links under this name lead (ls -l), and point the first at a file",
     "see where the links under this name lead (dir /al), and point the first at a file"},
    {Cause::LinkToMissingFolder,
     "{name}: is a link to {detail}, and that file's folder does not exist (failure {code})",
     "point the link at a file in a folder that exists, or remove the link"},
    {Cause::FolderGone, "{name}: the folder it goes into is gone, removed during the run (failure {code})",
     "run {program} again in a folder that exists"},
    {Cause::OthersLink,
     "{name}: the link {detail} on the way to it belongs to the user {owner}; it is not followed (failure {code})",
     "only your own links and the superuser's are followed: remove the link or give a path without it; the file it leads to is untouched"},
    {Cause::LinkInSharedFolder,
     "{name}: the link {detail} on the way to it stands in a folder that other users may change; it is not followed (failure {code})",
     "give the path of the file it leads to instead; the file it leads to is untouched"},
    {Cause::NameTaken,
     "{name}: another file took this name while the result was written; it is not replaced (failure {code})",
     "see what that file is, then run {program} again"},
    {Cause::OthersFile,
     "{name}: belongs to the user {owner}, in a folder that others may write; only its owner may replace it (failure {code})",
     "ask {owner} to move it away, or run {program} in a folder of your own"},
    {Cause::Unchangeable, "{name}: the system marks the file append-only or immutable (failure {code})",
     "clear the mark (chattr -ai, as its owner or the superuser) or move the file away"},
    {Cause::FolderMarked,
     "{name}: its folder is marked append-only or immutable, so no file there can be replaced (failure {code})",
     "clear the folder's mark (chattr -ai, as its owner or the superuser), or run {program} in another folder"},
    {Cause::MountPoint,
     "{name}: something is mounted over this name, so no file can take its place (failure {code})",
     "unmount it, or run {program} where nothing is mounted over the output"},
    {Cause::MayNotReplace, "{name}: you may not replace a file in its folder (failure {code})",
     "ask the folder's owner for leave to write there, or run {program} in a folder of your own"},
    {Cause::WriteRefused, "{name}: the system refused to write it (failure {code})",
     "check the disk and the folder's permissions, and run {program} again"},
    {Cause::TooManyFiles, "{name}: too many files are open (failure {code})",
     "close some programs and run {program} again"},
    {Cause::NotAllowed, "{name}: you may not read this file (failure {code})",
     "ask for read access, or copy the file into a folder of your own"},
    {Cause::ReadOnly, "{name}: the file or its disk is read-only (failure {code})",
     "make it writable or move it away, and run {program} again"},
    {Cause::FolderNotWritable, "{name}: you may not write into its folder (failure {code})",
     "run {program} in a folder of your own, with the files copied there"},
    {Cause::IsAFolder, "{name}: is a folder, not a file (failure {code})",
     "give the name of a file; a folder under an output's name must be moved away"},
    {Cause::NotAFile, "{name}: is not a plain file but a FIFO, a device or a socket (failure {code})",
     "give the name of a file on a disk"},
    {Cause::InUse, "{name}: another program holds the file (failure {code})",
     "close that program (an editor, a viewer) and run {program} again"},
    {Cause::DiskFull, "{name}: the disk is full, or the file too large for it (failure {code})",
     "make room on the disk and run {program} again"},
    {Cause::ConsoleGone, "the console output: nobody reads it any more (failure {code})",
     "the program that read the output ended first"},
    {Cause::DeviceFailed, "{name}: the disk or device failed (failure {code})",
     "check the disk, stick or network drive, and run {program} again"},
    {Cause::NotANumber, "the answer \"{name}\" is not a whole number (failure {code})",
     "type a whole number such as 0 or 250, or $FF in hexadecimal, with nothing glued to it"},
    {Cause::AnswerMissing, "the answers ended where {name} was due (failure {code})",
     "an answers file needs one line for each question, in the order they come"},
    {Cause::BlankAroundName, "\"{name}\": no such file (failure {code})",
     "the name begins or ends with a blank, which is part of a name: type it without"},
    {Cause::OtherFailure, "{name}: the system reported an error of its own (failure {code})",
     "run {program} again; if it fails again, the failure code is the system's error number"},
    {Cause::TableWithoutSectionStart, "{name}: no line beginning with \"&\" starts the entries",
     "put a line \"&\" after the title, then one entry line for each CC3 code from 0 on"},
    {Cause::TableWithoutEntries, "{name}: no entry line follows the line beginning with \"&\"",
     "put one line for each CC3 code from 0 on after it: name, CC3 code, CC2 code, description"},
    {Cause::SequenceBlankSeparated, "{name}, line {line}: the CC3 code is {codefound} where {codedue} is due",
     "the fields of that line are separated by blanks: separate them by TABs"},
    {Cause::SequenceEmptyLine, "{name}, line {line}: the CC3 code is {codefound} where {codedue} is due",
     "that line is empty: remove it, the entries follow each other without empty lines"},
    {Cause::SequenceNoCode, "{name}, line {line}: the CC3 code is {codefound} where {codedue} is due",
     "that line has no code in its second field (a comment?): only entries may follow the \"&\" line"},
    {Cause::SequenceGap, "{name}, line {line}: the CC3 code is {codefound} where {codedue} is due",
     "{missingcodes}"},
    {Cause::SequenceTwice, "{name}, line {line}: the CC3 code is {codefound} where {codedue} is due",
     "code {codefound} comes twice, or the entries are out of order: one line for each code, in order"},
    {Cause::SequenceCsv, "{name}, line {line}: the CC3 code is {codefound} where {codedue} is due",
     "the table looks saved as CSV, its fields separated by \";\" or \",\": separate them by TABs (in a spreadsheet, save as \"Text (Tab delimited)\")"},
    {Cause::TableQuoted, "{name}: its lines begin with text in double quotes, which the table does not take",
     "the table looks saved with quoted text cells: save it again without quotes (in a spreadsheet, as \"Text (Tab delimited)\" with no quote character)"},
    {Cause::SavedAsUtf16, "{name}: the file is saved as Unicode (UTF-16), which is not read as text here",
     "save it as ANSI or UTF-8 (in Notepad: File, Save As, Encoding)"},
    {Cause::MapWithoutSignature,
     "{name}: the first line must begin with 10 (CC3, CC4, CC5) or 41 (CC2)",
     "check that this is a map text file; nothing may stand before the signature, not even a blank"},
    {Cause::MapWithByteOrderMark,
     "{name}: the file begins with a UTF-8 byte-order mark, three invisible bytes before its first line",
     "save it without the mark (as ANSI, or UTF-8 without BOM); the first line must begin with 10 or 41"},
    {Cause::Cc2MapWithLfLineEnds, "{name}: this CC2 map has LF line ends, but CC2 lines end with CR",
     "save it with CR LF line ends, which both layouts read: unix2dos '{name}', or sed -i 's/$/\\r/' '{name}'",
     kPowerShellCrLf, nullptr, kPageCrLf},
    {Cause::Cc3MapWithCrLineEnds, "{name}: this CC3 map has CR line ends, but CC3 lines end with LF",
     "save it with CR LF line ends, which both layouts read: sed -i 's/\\r/\\r\\n/g' '{name}'",
     kPowerShellCrLf, nullptr, kPageCrLf},
    {Cause::MapWithoutSectionStart,
     "{name}: the map ended before a line beginning with \"&\" followed its prologue",
     "check the map: its element lines must follow a line beginning with \"&\" after its prologue"},
    {Cause::AnswersEnded, "the answers ended where {name} was due",
     "an answers file needs one line for each question, in the order they come; an empty answer where a file's name is due reads that file from the answers after it"},
    {Cause::CodesBecameWrecks,
     kWrecksWhat,
     "add entries for these codes to the end of the table, if they are not meant as wrecks", nullptr,
     kWrecksWhatOfOne},
    {Cause::CodesBecameWrecksAfterEarlyEnd,
     kWrecksWhat,
     "the table ended at its line {line}, \"{linetext}\"; {linesafter}: a line beginning with \"#\" ends the table",
     nullptr,
     kWrecksWhatOfOne},
    {Cause::CodesBecameWrecksPastLastSlot,
     kWrecksWhat,
     "a table holds the codes 0 to 1000 only: its {entriespast} entries after code 1000 are never read, and no code above 1000 can be translated",
     nullptr,
     kWrecksWhatOfOne},
    {Cause::CodesBecameWrecksUntranslatable,
     kWrecksWhat,
     "a table holds the codes 0 to 1000 only: no code below 0 or above 1000 can be translated; change these codes in the map",
     nullptr,
     kWrecksWhatOfOne},
    {Cause::AnswerWrapped, "{name} {answer} is outside -32768 to 32767 and is taken as {takenas}", ""},
    {Cause::RangeAskedAgain, "the maximum {maximum} is below the minimum {minimum}: both are asked again", ""},
    {Cause::ReadingFromConsole, "reading {name} from the console; end it with {endkeys}", ""},
    {Cause::NamesNotUsed,
     "the names given were not used: without options {program} asks for its files; to name them on the command line: {detail}",
     ""},
    {Cause::UnknownOption, "{name}: no such option", ""},
    {Cause::OptionWithoutValue, "{name} needs a value", ""},
    {Cause::EmptyValue, "{name} is given an empty value, which names nothing", ""},
    {Cause::FlagWithValue, "{name} takes no value", ""},
    {Cause::OptionTwice, "{name} is given twice", ""},
    {Cause::OptionsTogether, "{name} and {detail} cannot be given together", ""},
    {Cause::OptionMissing, "{name} is missing", ""},
    {Cause::NoMapGiven, "no map is named", ""},
    {Cause::NoFileMatches, "no file matches {name}; nothing was read or written", ""},
    {Cause::EmptyMapName, "an empty name names no map", ""},
    {Cause::OutputWithManyMaps,
     "--output names one result, but {count} maps are named: --into FOLDER puts each result in FOLDER", ""},
    {Cause::ManyMapsWithoutInto,
     "{count} maps are named: --into FOLDER says where their results go, each under its map's name", ""},
    {Cause::NotAWholeNumber, "{name} {detail}: not a whole number", ""},
    {Cause::ValueOutOfRange, "{name} {detail} is outside -32768 to 32767", ""},
    {Cause::MinimumAboveMaximum, "the minimum {minimum} is above the maximum {maximum}", ""},
    {Cause::IntoMissingFolder, "{name}: no such folder; nothing was read or written", ""},
    {Cause::OutputFolderMissing, "{name}: a folder in the name does not exist; nothing was read or written", ""},
    {Cause::SameMapNameTwice,
     "{name}: two maps of this name would have one result, {detail}; nothing was read or written", ""},
    {Cause::ResultIsAnInput,
     "{name}: the result would replace the input {detail}; nothing was read or written", ""},
    {Cause::ResultNameTooLong,
     "{name}: the name of the result is longer than 255 characters; nothing was read or written", ""},
    {Cause::RunCutShort,
     "the run ends here: maps done before it, their results in place: {count}; maps not begun: {mapsleft}",
     ""},
    {Cause::ZeroWidthRange,
     "{name}: the existing range had zero width: every elevation became the new minimum", ""},
    {Cause::RunFileAmongMaps, "{name} is {detail} of this run, not a map: it is left out", ""},
    {Cause::MapsNotDone, "{count} of {maps} maps done; not done: {detail}", ""},
    {Cause::FolderNotSynced,
     "{name} is complete and in place, but its folder could not be synced: a power cut now may bring back the earlier file",
     ""},
};

// What became of an output, by its fate and whether a file of its name
// was there before.
const char* FateText(const OutputReport& output) {
  // Only AsItWas needs `existed`: without an earlier file there is nothing that could be "as it
  // was", so the line says that none was made. There is no default case, which lets a compiler
  // that checks switches over enumerations point out a fate added later without its words.
  switch (output.fate) {
    case OutputFate::AsItWas:
      return output.existed ? "{name} is as it was before this run" : "no {name} was made";
    case OutputFate::InPlace: return "{name} is complete and in place";
    case OutputFate::NotDurable:
      return "{name} is complete and in place, but not yet safe on the disk: a power cut now may bring back the earlier file";
    case OutputFate::LeftEmpty:
      return "{name} is left empty, so that an earlier result cannot be mistaken for the result of this run";
  }
  // Reached only by a value outside the enumerators. The empty text makes PutLine write no line at
  // all for that output.
  return "";
}

// Appends to the text being built in `out`. Nothing is cut there: the
// facts are cut to kMaxFactShown first, and the words of a line are short.
struct Builder {
  // The caller's buffer, which must have room for kMaxExplanation bytes. No closing zero is
  // written, so `size` is the one record of where the text ends.
  char* out;
  size_t size = 0;

  // Every byte of an explanation passes through here, so this one check bounds all the writing.
  // What does not fit is dropped without a sign.
  void Put(std::string_view text) {
    // Cannot wrap below zero: `size` grows by at most `room` each time, so it stays at or under
    // kMaxExplanation.
    const size_t room = kMaxExplanation - size;
    const size_t part = text.size() < room ? text.size() : room;
    // An empty view may hold no pointer at all.
    if (part > 0) std::memcpy(out + size, text.data(), part);
    size += part;
  }

  // A fact, cut in its middle when it is longer than kMaxFactShown.
  void PutFact(std::string_view fact) {
    // For a fact of 2000 bytes, CutInItsMiddle keeps the first 510 and the last 511; with the
    // three dots between them, 1024 bytes are shown.
    std::string_view head, tail;
    const bool cut = CutInItsMiddle(fact, kMaxFactShown, head, tail);
    Put(head);
    // The comma keeps both calls under the one `if`. For an uncut fact `head` is already the whole
    // text.
    if (cut) Put(kLeftOut), Put(tail);
  }

  // A name (or an answer, an owner), cut as a fact is, and shown quoted as
  // the shell quotes it when it holds a control character: no name can
  // move the terminal's cursor, end its line early or pass for another.
  void PutName(std::string_view name) {
    std::string_view head, tail;
    // The cut comes before the escaping, so that it cannot fall inside an escape sequence and
    // leave half of one. In return, the quoted form of a long name may take more than
    // kMaxFactShown bytes.
    const bool cut = CutInItsMiddle(name, kMaxFactShown, head, tail);
    // Only the parts that will be shown are tested. A control character in the middle that is left
    // out does not reach the terminal, so it does not cause quoting.
    if (!HoldsControl(head) && !HoldsControl(tail)) {
      // Given the whole name, PutFact cuts it again with the same limit and so arrives at the same
      // two parts.
      PutFact(name);
      return;
    }
    // PutEscaped hands over its result piece by piece; this passes each piece on to Put, so no
    // string has to be built in between.
    const auto put = [this](std::string_view piece) { Put(piece); };
    Put("$'");
    PutEscaped(head, put);
    // The dots go inside the quotes, between the two escaped parts, so the name still reads as one
    // quoted word.
    if (cut) Put(kLeftOut), PutEscaped(tail, put);
    Put("'");
  }

  // Writes `value` in decimal with at least `width` digits, filled up with zeros: 2 with width 3
  // gives "002", and 1234 with width 3 stays "1234". The sign is not counted in the width, so -5
  // with width 3 gives "-005". The width must not exceed the 16 places of `digits`; the callers
  // here pass 1 or 3.
  void PutNumber(int value, int width) {
    char digits[16];
    int length = 0;
    // The magnitude is taken in unsigned arithmetic, because negating the lowest int would
    // overflow. For -2147483648 the subtraction from 0u gives 2147483648, which an unsigned holds.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // A do loop, so that the value 0 still yields one digit. The digits come out lowest first, 250
    // as 0, 5, 2, and are therefore written from the end of the array backwards.
    do {
      digits[length++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0 || length < width);
    if (value < 0) Put("-");
    while (length > 0) Put({&digits[--length], 1});
  }
};

// Gives a reference into kTexts, which lasts for the whole program. The search is linear, which is
// enough for a table read once for each explanation.
const Words& TextOf(Cause cause) {
  for (const Words& text : kTexts) {
    if (text.cause == cause) return text;
  }
  // A cause without a row gets the first row, NoSuchFile, so the caller has a text in every case
  // and needs no check.
  return kTexts[0];
}

// The template `pattern` with its facts. A few keys stand for a phrase
// that fits its number: one code or a range of them, one line or more.
void PutPattern(Builder& builder, std::string_view program, std::string_view pattern,
                const Explanation& why, const UserConventions& conventions) {
  // Copies the plain text up to each "{", then puts the fact for the key in its place. With the
  // subject north.txt and the code 2, "{name}: no such file (failure {code})" becomes "north.txt:
  // no such file (failure 002)". The facts go straight to the builder and are not searched for
  // keys, so a file whose name is "{code}" is shown under that very name.
  for (size_t at = 0; at < pattern.size();) {
    const size_t open = pattern.find('{', at);
    // Where no "{" is left, `close` takes the same npos, so one test below covers both the end of
    // the keys and a "{" that is not closed. Either way the rest is copied as it stands.
    const size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) {
      builder.Put(pattern.substr(at));
      break;
    }
    builder.Put(pattern.substr(at, open - at));
    const std::string_view key = pattern.substr(open + 1, close - open - 1);
    // Stays empty for a key that stands for a plain fact. The keys that stand for a phrase set it
    // further down, and it is then expanded like a template.
    std::string_view phrase;
    if (key == "name") builder.PutName(why.subject);
    if (key == "detail") builder.PutName(why.detail);
    if (key == "owner") builder.PutName(why.owner);
    if (key == "linetext") builder.PutFact(why.lineText);
    if (key == "count") builder.PutNumber(why.count, 1);
    if (key == "mapsleft") builder.PutNumber(why.mapsLeft, 1);
    if (key == "maps") builder.PutNumber(why.maps, 1);
    if (key == "endkeys") builder.Put(conventions.windows ? "Ctrl-Z, then Enter" : "Ctrl-D");
    if (key == "program") builder.Put(program);
    // At least three digits, so the code 5 reads "005" here; the other numbers are written without
    // leading zeros.
    if (key == "code") builder.PutNumber(why.code, 3);
    if (key == "line") builder.PutNumber(why.line, 1);
    if (key == "codefound") builder.PutNumber(why.codeFound, 1);
    if (key == "codedue") builder.PutNumber(why.codeDue, 1);
    // The last code of a gap, one below the code found. It is used only in the phrase for
    // {missingcodes}.
    if (key == "codebefore") builder.PutNumber(why.codeFound - 1, 1);
    if (key == "answer") builder.PutNumber(why.answer, 1);
    if (key == "takenas") builder.PutNumber(why.takenAs, 1);
    if (key == "minimum") builder.PutNumber(why.minimum, 1);
    if (key == "maximum") builder.PutNumber(why.maximum, 1);
    if (key == "lastcode") builder.PutNumber(why.lastCode, 1);
    if (key == "linecount") builder.PutNumber(why.linesAfter, 1);
    if (key == "entriespast") builder.PutNumber(why.entriesPastLastSlot, 1);
    // A table whose highest code is 0 holds a single code, for which "the codes 0 to 0" would read
    // badly. The phrase for that case ends with a comma because the sentence goes on after it.
    if (key == "tablecodes") {
      phrase = why.lastCode == 0 ? "the table's only code, 0," : "the table's codes 0 to {lastcode}";
    }
    // Where 5 is due and 6 is found, 6 - 1 equals 5, and one entry is named as missing. Where 5 is
    // due and 8 is found, the phrase becomes "the entries for the codes 5 to 7 are missing". Both
    // wordings suppose that the code found is above the code due, as in a gap.
    if (key == "missingcodes") {
      phrase = why.codeFound - 1 == why.codeDue
                   ? "the entry for the code {codedue} is missing: add a line for it"
                   : "the entries for the codes {codedue} to {codebefore} are missing: add a line for each";
    }
    if (key == "linesafter") {
      phrase = why.linesAfter == 1 ? "1 more line follows it" : "{linecount} more lines follow it";
    }
    // The phrases hold keys of their own, such as {codedue}, and so need a second pass. It ends
    // there, because none of those keys stands for another phrase; a phrase that named itself
    // would recurse without end.
    if (!phrase.empty()) PutPattern(builder, program, phrase, why, conventions);
    at = close + 1;
  }
}

// One line: the program's name, the template with its facts, the line end.
void PutLine(Builder& builder, std::string_view program, std::string_view pattern,
             const Explanation& why, const UserConventions& conventions) {
  // This is how a warning comes to have one line: its empty advice yields neither the program's
  // name nor a line end.
  if (pattern.empty()) return;
  builder.Put(program);
  builder.Put(": ");
  PutPattern(builder, program, pattern, why, conventions);
  builder.Put(conventions.lineEnd);
}

}  // namespace

// Builds the whole text in `out` and writes it nowhere; the caller does that with the length
// returned. The order is fixed: what happened, the advice where there is one, then one line for
// each output. `outputs` is not touched when `outputCount` is 0. The program's name is put in
// uncut, unlike the facts.
size_t FormatExplanation(std::string_view program, const Explanation& why,
                         const OutputReport* outputs, int outputCount,
                         const UserConventions& conventions, char* out) {
  Builder builder{out};
  const Words& text = TextOf(why.cause);
  // Both conditions are needed: many causes have no text of their own for a count of 1, and the
  // general one must then serve.
  const bool one = why.count == 1 && text.whatOfOne != nullptr;
  PutLine(builder, program, one ? text.whatOfOne : text.what, why, conventions);
  // The order of the two tests below sets the precedence. The page comes last and so wins over
  // Windows, because a reader in a browser cannot be expected to run a PowerShell command.
  const char* advice = text.advice;
  if (conventions.windows && text.windowsAdvice != nullptr) advice = text.windowsAdvice;
  if (conventions.page && text.pageAdvice != nullptr) advice = text.pageAdvice;
  PutLine(builder, program, advice, why, conventions);
  for (int i = 0; i < outputCount; ++i) {
    // A fresh explanation with the output's name as its subject, since {name} in the text from
    // FateText has to mean this output and not the file that `why` is about.
    Explanation fact;
    fact.subject = outputs[i].name;
    PutLine(builder, program, FateText(outputs[i]), fact, conventions);
  }
  return builder.size;
}

// The sizes are bytes, and `head` and `tail` are views into `text`, valid as long as its
// characters are. Cutting the 26 letters of the alphabet to 10 keeps 7 of them, "abc" and "wxyz",
// which join to "abc...wxyz".
bool CutInItsMiddle(std::string_view text, size_t size, std::string_view& head, std::string_view& tail) {
  // Both results are set before the length is tested, so a caller may use them whatever the answer
  // is; PutName tests `tail` for control characters without asking whether there was a cut.
  head = text;
  tail = {};
  if (text.size() <= size) return false;
  // The dots count towards `size`. For a size of 3 or less nothing of the text is kept, and the
  // test keeps the unsigned subtraction from wrapping; the dots alone then stand for the whole.
  const size_t kept = size > kLeftOut.size() ? size - kLeftOut.size() : 0;
  head = text.substr(0, kept / 2);
  // The tail takes what the halving leaves over, so an odd number of kept bytes gives it one more
  // than the head.
  tail = text.substr(text.size() - (kept - kept / 2));
  return true;
}

// The same quoted form that PutName writes, but as a string and at full length: nothing is cut
// here, so a caller with limited room has to cut for itself.
std::string ShownName(std::string_view name) {
  if (!HoldsControl(name)) return std::string(name);
  std::string shown = "$'";
  // The pieces are appended in the order in which they come, and the reference to `shown` is used
  // only during this call.
  PutEscaped(name, [&shown](std::string_view piece) { shown += piece; });
  return shown + "'";
}

// Looks at the spelling of the name alone and does not ask the system again, so it is meant for a
// name already found to be missing.
Cause CauseOfMissingName(std::string_view name) {
  ShortText inside;
  // Only the answer of Unquote matters here; the text put into `inside` is dropped. This test
  // comes first, so a name that has both quotes and blanks around it is explained by its quotes.
  if (Unquote(name, inside)) return Cause::QuotedName;
  // The text for BlankAroundName shows the name between double quotes, which makes the blank at
  // its end visible; the one for NoSuchFile shows it bare.
  return HasBlankAround(name) ? Cause::BlankAroundName : Cause::NoSuchFile;
}
