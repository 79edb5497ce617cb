/*
 * Builds a made-up nodelist from a seed and hands it to a sink line by line, while tallying the
 * lines and bytes written and the page rows the list should yield. Random choices feed a walk from
 * zones down through regions and hosts to single entries, and a line limit shared by the whole
 * walk cuts it off wherever it is reached. The expected rows are formed here and not by the page's
 * own code, so a test can hold one against the other. The walk runs twice from the same seed,
 * because the first line states a checksum of the later ones.
 */
#include "nodelist_generator.h"

#include <array>
#include <cstdio>
#include <string>

#include "files/nodelist_crc.h"

namespace tabulon::bench {
namespace {

// splitmix64: small, fast, and the same sequence on every compiler (the standard
// distributions are not).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The addition wraps modulo 2^64, which unsigned arithmetic defines; the mixing below changes
    // only z, so the state moves by the same step each time.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number from lo to hi, both included.
  int Between(int lo, int hi) {
    // Needs lo <= hi, since hi = lo - 1 would divide by zero. Between(2, 9) takes a remainder of 0
    // to 7 and adds 2.
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // True in `percent` of the calls.
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename List>
  std::string_view Pick(const List& list) {
    // The list must not be empty. One number is drawn per pick, so changing a list's length or
    // order changes the generated text.
    return list[Next() % list.size()];
  }

 private:
  std::uint64_t state_;
};

// Words chosen so that no name puts a keyword ("Zone,", "Host,", "Down,", "Region,")
// or a ";" into the first nine bytes of a node line.
constexpr std::array<std::string_view, 48> kBoardWords = {
    "The",   "Quantum", "Wormhole",  "Silent",  "Chat",    "BBS",      "Castle",     "Rock",
    "Retro", "Amiga",   "Phrenetic", "Global",  "Chaos",   "Postbus",  "Dark",       "Realm",
    "Lost",  "Caverns", "Pirate",    "Cove",    "Night",   "Owl",      "Lighthouse", "Keep",
    "Data",  "Garden",  "Ye_Olde",   "Tavern",  "Hall",    "Of",       "Fame",       "Iron",
    "Gate",  "Blue",    "Moon",      "Station", "Digital", "Frontier", "Mystic",     "Grove",
    "Neon",  "Harbour", "Byte",      "Barn",    "Copper",  "Kettle",   "Star",       "Port"};
// No word in these lists may hold a comma: it would end its field early, and the reader would see
// other columns than the row counted here.
constexpr std::array<std::string_view, 32> kFirstNames = {
    "Anna",   "Bert",  "Carla",      "Dieter",      "Eve",  "Frank", "Greta",      "Hank",
    "Ines",   "Jon",   "Karl",       "Lena",        "Mats", "Nora",  "Otto",       "Paula",
    "Quinn",  "Rosa",  "Sven",       "Tanja",       "Uwe",  "Vera",  "Walt",       "Xenia",
    "Yorick", "Zelda", "Maximilian", "Bartholomew", "Al",   "Jo",    "Christiana", "Ed"};
constexpr std::array<std::string_view, 32> kLastNames = {
    "Miller",      "Baker",     "van_der_Veen", "Oduya",  "Kowalski", "Schmidt",
    "Rossi",       "Lindqvist", "Tanaka",       "Novak",  "O'Brien",  "Moreau",
    "Silva",       "Jensen",    "Horvath",      "Petrov", "McGregor", "Dubois",
    "Nakamura",    "Fischer",   "Kovacs",       "Berg",   "Ng",       "Hoffmann-Lindqvist",
    "Lee",         "Marsh",     "Quist",        "Brandt", "Olsen",    "Varga",
    "Castellanos", "Wu"};
constexpr std::array<std::string_view, 32> kPlaces = {
    "Ramsgate_UK",        "Frankfurt_DE",
    "Ouwerkerk_NL",       "Potsdam_DE",
    "Beverley_UK",        "Karlsruhe_Germany",
    "Amsterdam_NLD",      "London_UK",
    "Prague_CZE",         "Budapest_Hungary",
    "Rotterdam_NL",       "Sweden",
    "South_Wales_UK",     "Tonstad_NO",
    "Lincs_UK",           "Rome_Italy",
    "Bucharest_Romania",  "Israel",
    "S/C_Tenerife_Spain", "Creswell_Derbyshire_UK",
    "Toronto_ON",         "Penticton_BC",
    "Omaha_NE",           "Carmel_IN",
    "Redondo_Beach_CA",   "Yorktown_Heights_NY",
    "Albuquerque_NM",     "Zoetermeer_NL",
    "Bendigo_VIC",        "Oshawa_ON",
    "Erlanger_KY",        "Rio_Rancho_NM"};
constexpr std::array<std::string_view, 6> kBauds = {"300",   "2400",  "9600",
                                                    "14400", "28800", "33600"};
// Flags follow the speed at the end of a line and reach no row, so they add to the list's bytes
// but not to the page's.
constexpr std::array<std::string_view, 16> kFlags = {"CM",
                                                     "XA",
                                                     "V32B",
                                                     "V34",
                                                     "V42B",
                                                     "MNP",
                                                     "IBN",
                                                     "ITN",
                                                     "IFC",
                                                     "U",
                                                     "ENC",
                                                     "MO",
                                                     "INA:bbs.example.org",
                                                     "IBN:24554",
                                                     "ITN:2323",
                                                     "ZT:886642e222"};

// Goes through the text once, so the "&" of an entity just added is not escaped again: "<new>"
// grows from 5 bytes to "&lt;new&gt;", 11 bytes.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A name field as the page shows it: "_" turned into blanks (no name here starts or
// ends with a blank or "_"), then escaped.
std::string Shown(std::string_view field) {
  std::string cleaned(field);
  for (char& c : cleaned) {
    if (c == '_') c = ' ';
  }
  return Escaped(cleaned);
}

// Holds the fields as the list spells them, with "_" for blanks. The keyword is a view, so it must
// point at text that outlives the entry; the callers pass literals.
struct Entry {
  std::string_view keyword;  // "Zone", "Host", "", "Pvt", ...
  int number = 0;
  std::string name;
  std::string place;
  std::string sysop;
  std::string phone;
};

// Makes one list per object: Run is to be called once, as the tally and the random state carry on
// from where they stand.
class Generator {
 public:
  Generator(std::int64_t line_count, std::uint64_t seed,
            const std::function<void(std::string_view)>& sink, std::string_view checksum)
      : limit_(line_count), checksum_(checksum), random_(seed), sink_(sink) {}

  NodelistTally Run() {
    Preamble();
    // Ends because a zone writes at least its own line while there is room. With a limit of 0 or
    // less no line is written, only the end byte.
    for (int zone = 1; !Full(); ++zone) Zone(zone);
    sink_("\x1a");
    // The end byte counts as a byte but not as a line, as it has no CR LF.
    tally_.bytes += 1;
    return tally_;
  }

 private:
  bool Full() const { return tally_.lines >= limit_; }

  // Drops the line once the limit is reached. Callers that count a row must therefore test Full()
  // themselves first, or the tally would hold rows whose lines were never written.
  void Emit(std::string_view line) {
    if (Full()) return;
    line_.assign(line);
    line_ += "\r\n";
    sink_(line_);
    tally_.lines += 1;
    tally_.bytes += static_cast<std::int64_t>(line_.size());
  }
  void CountRow(const std::string& row) {
    tally_.rows += 1;
    // The 2 is the row's CR LF on the page.
    tally_.row_bytes += static_cast<std::int64_t>(row.size()) + 2;
  }

  // ";A " comments give a row of their text from the fourth byte on; ";A" alone and
  // every other comment give none.
  void Comment(std::string_view kind, std::string_view text) {
    std::string line(kind);
    if (!text.empty()) {
      line += ' ';
      line += text;
    }
    if (Full()) return;
    if (kind == ";A" && !text.empty()) {
      // substr(3) cuts ";A " and keeps any further blank, so a text that starts with a blank shows
      // it in the row.
      CountRow("<TR><TD colspan=5><center> " + Escaped(line.substr(3)) + "</center></TR></TD>");
    }
    Emit(line);
  }

  void Preamble() {
    // This must stay the first line written: the checksum pass leaves out exactly one line, and
    // this is the one that differs between the passes.
    Comment(";A", "Benchnet Nodelist for Friday, August 21, 2026 -- Day number 233 : " + checksum_);
    Comment(";A", "");
    Comment(";A", " Copyright 2018-2026, Benchnet & friends, All rights reserved");
    Comment(";S", "08/26/2018 Benchnet is born!");
    Comment(";S", "BBS SOFTWARE FLAGS:\tMY = Mystic\tSC = Synchronet");
    Comment(";", "");
    Comment(";S", "You may modify this nodelist for your own private use");
  }

  std::string BoardName() {
    std::string name;
    // About 3 names in 100 are long ones, of 7 to 11 words, to vary the row lengths.
    const int words = random_.Chance(3) ? random_.Between(7, 11) : random_.Between(1, 4);
    for (int i = 0; i < words; ++i) {
      // The occasional "&" makes some names need escaping, adding 4 bytes to the row for each.
      if (i > 0) name += random_.Chance(4) ? "_&_" : "_";
      name += random_.Pick(kBoardWords);
    }
    return name;
  }
  std::string SysopName() {
    std::string name(random_.Pick(kFirstNames));
    if (random_.Chance(15)) {
      name += '_';
      name += static_cast<char>('A' + random_.Between(0, 25));
    }
    name += '_';
    name += random_.Pick(kLastNames);
    return name;
  }
  std::string Phone() {
    if (random_.Chance(20)) return random_.Chance(50) ? "-Unpublished-" : "Unpublished";
    return std::to_string(random_.Between(1, 99)) + "-" +
           std::to_string(random_.Between(100, 999)) + "-555-" +
           std::to_string(random_.Between(1000, 9999));
  }

  Entry MakeEntry(std::string_view keyword, int number) {
    // A braced list is evaluated from left to right, so the name, place, sysop and phone are drawn
    // in that order.
    return {keyword, number, BoardName(), std::string(random_.Pick(kPlaces)), SysopName(), Phone()};
  }

  // Writes the entry's line and, when it yields one, counts its row. `cell` is the
  // row's first cell, or empty for entries that yield no row.
  void Write(const Entry& entry, const std::string& cell) {
    if (Full()) return;
    std::string line(entry.keyword);
    // An empty keyword leaves the line starting with a comma, as in
    // ",5,Dark_Realm,London_UK,Eve_Ng,Unpublished,9600,CM".
    line += ',' + std::to_string(entry.number) + ',' + entry.name + ',' + entry.place + ',' +
            entry.sysop + ',' + entry.phone + ',' + std::string(random_.Pick(kBauds));
    const int flags = random_.Between(1, 8);
    for (int i = 0; i < flags; ++i) {
      line += ',';
      line += random_.Pick(kFlags);
    }
    if (!cell.empty()) {
      // The page puts the sysop before the place, the reverse of the list. For cell 1:1/5 and the
      // fields Dark_Realm, London_UK, Eve_Ng and Unpublished the row is 95 bytes, counted as 97.
      CountRow("<tr><td>" + Escaped(cell) + "</td><td>" + Shown(entry.name) + "</td><td>" +
               Shown(entry.sysop) + "</td><td>" + Shown(entry.place) + "</td><td>" +
               Escaped(entry.phone) + "</td></tr>");
    }
    Emit(line);
  }

  // One plain node, or a hub, private, hold or down entry, or now and then a comment.
  void Member(int number) {
    const int roll = random_.Between(1, 100);
    // A comment comes in front of the entry, not in its place, so rolls 1 to 3 write two lines if
    // there is room.
    if (roll <= 2) {
      Comment(";S", "Node " + std::to_string(number) + " moved to a new host address");
    } else if (roll <= 3) {
      Comment(";A", "Welcome to node " + std::to_string(number) + " <new>");
    }
    std::string_view keyword;
    // The later tests override the earlier ones: 91 to 95 give Pvt, 96 to 98 Hold, 99 and 100
    // Down. The other 90 rolls give a plain node, the only kind here with a row.
    if (roll > 90) keyword = "Pvt";
    if (roll > 95) keyword = "Hold";
    if (roll > 98) keyword = "Down";
    const Entry entry = MakeEntry(keyword, number);
    Write(entry, keyword.empty() ? Cell(number) : std::string());
  }

  std::string Cell(int node) const {
    return std::to_string(zone_) + ":" + std::to_string(net_) + "/" + std::to_string(node);
  }

  void Zone(int zone) {
    zone_ = zone;
    // Nodes directly under a zone use its number as their net, such as 1:1/2. It must be set
    // before Member, because Cell reads it.
    net_ = zone;
    Write(MakeEntry("Zone", zone), "Zone " + std::to_string(zone));
    const int zone_nodes = random_.Between(0, 3);
    for (int node = 1; node <= zone_nodes; ++node) Member(node);
    const int regions = random_.Between(8, 20);
    // Zone 2 numbers its regions from 210, and region 213 in turn numbers its hosts from 2130.
    for (int r = 0; r < regions && !Full(); ++r) Region(zone * 100 + 10 + r);
  }

  // A region line has no row; the nodes listed after it, before its first host, are
  // its independents, numbered zone:region/node.
  void Region(int region) {
    net_ = region;
    Write(MakeEntry("Region", region), std::string());
    const int region_nodes = random_.Between(0, 5);
    for (int node = 1; node <= region_nodes; ++node) Member(node);
    const int hosts = random_.Between(3, 12);
    for (int h = 0; h < hosts && !Full(); ++h) Host(region * 10 + h);
  }

  // A host and 30 to 80 entries under it, a hub now and then among them.
  void Host(int net) {
    net_ = net;
    Write(MakeEntry("Host", net), "Host " + std::to_string(net));
    const int members = random_.Between(30, 80);
    int number = 0;
    int next_hub = random_.Between(1, 15);
    for (int m = 0; m < members && !Full(); ++m) {
      // Numbers rise with each entry but leave gaps: about one step in five skips ahead by 2 to 9.
      number += random_.Chance(80) ? 1 : random_.Between(2, 9);
      // A hub takes up one of the members and a number, but has no row. The first is never at m =
      // 0; if it falls at 7 and 12 is drawn, the next is at 19.
      if (m == next_hub) {
        Write(MakeEntry("Hub", number), std::string());
        next_hub += random_.Between(10, 25);
        continue;
      }
      Member(number);
    }
  }

  const std::int64_t limit_;
  const std::string checksum_;
  Random random_;
  // Held by reference, so the function passed in must outlive the generator.
  const std::function<void(std::string_view)>& sink_;
  NodelistTally tally_;
  std::string line_;
  int zone_ = 0;
  int net_ = 0;
};

}  // namespace

NodelistTally GenerateNodelist(std::int64_t line_count, std::uint64_t seed,
                               const std::function<void(std::string_view)>& sink) {
  // Line 1 states the checksum of all that follows it, so the list is made twice: once
  // to learn the checksum (its five digits keep every length the same), once to hand out.
  std::uint16_t crc = 0;
  bool first_line = true;
  const std::function<void(std::string_view)> summing = [&](std::string_view piece) {
    if (first_line) {
      first_line = false;
    } else if (piece != "\x1a") {
      crc = Crc16Xmodem(crc, piece);
    }
  };
  // Only the checksum is wanted from this pass; its tally is dropped.
  Generator(line_count, seed, summing, "00000").Run();
  char stated[8];
  // A 16-bit value is at most 65535, so five digits always hold it, and 42 becomes "00042", as
  // long as the "00000" of the first pass.
  std::snprintf(stated, sizeof stated, "%05u", static_cast<unsigned>(crc));
  return Generator(line_count, seed, sink, stated).Run();
}

}  // namespace tabulon::bench
