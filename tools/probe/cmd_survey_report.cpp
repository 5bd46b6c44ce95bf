// The survey's report: report.json for tools with report.schema.json beside
// it, and report.html, one page for people that holds its styles, its
// script and the thumbnails of the snapshots (the full pictures are the
// files of snapshots/, which the thumbnails link to).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmd_survey.h"

namespace probe {
namespace survey {

// The files the build embeds (tools/probe/survey/), generated.
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    // Counted explicitly, so Embedded copies by length and a zero byte inside the data does not
    // cut it short.
    size_t size;
};
// Declared outside the unnamed namespace and with extern, because a const object would otherwise
// be local to this file and could not refer to the generated definition.
extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

namespace {

// Looks the name up by exact match. An unknown name gives an empty string, not an error, so a page
// whose template is not found comes out empty.
std::string Embedded(const char* name) {
    for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
        if (std::strcmp(kEmbeddedFiles[i].name, name) == 0) {
            return std::string(reinterpret_cast<const char*>(kEmbeddedFiles[i].data), kEmbeddedFiles[i].size);
        }
    }
    return std::string();
}

// Covers both kinds of quotes, so the result fits inside an attribute value as well as between
// tags. The text is walked once, character by character, so the ampersand of an inserted entity is
// not escaped again; escaping a text twice would show the entities to the reader.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Turns a JSON value into display text without escaping it. Null, arrays and objects give an empty
// string, which Facts::Add and the lines of Figure take as a reason to leave the entry out.
std::string Text(const Json::Value& v) {
    if (v.isNull()) return "";
    if (v.isBool()) return v.asBool() ? "yes" : "no";
    if (v.isString()) return v.asString();
    // A double with a whole value also counts as integral in JsonCpp, so 25.0 is shown as 25; only
    // fractions reach DecimalText.
    if (v.isIntegral()) return v.isUInt64() ? std::to_string(v.asUInt64()) : std::to_string(v.asInt64());
    if (v.isDouble()) return DecimalText(v.asDouble());
    return "";
}

// Gives the result alone, or the result followed by its meaning in parentheses when there is one.
std::string Code(const Json::Value& code) {
    std::string text = code["result"].asString();
    if (!code["meaning"].asString().empty()) text += " (" + code["meaning"].asString() + ")";
    return text;
}

// Puts severities in order of weight for sorting, as their names would sort alphabetically with
// warning last. Any other text, such as that of a device without findings, ranks 0.
int Rank(const std::string& worst) {
    if (worst == "error") return 3;
    if (worst == "warning") return 2;
    if (worst == "note") return 1;
    return 0;
}

// A missing list arrives as a null value, which iterates like an empty one, so the count is then
// 0.
int Count(const Json::Value& findings, const char* severity) {
    int n = 0;
    for (const Json::Value& f : findings) n += f["severity"].asString() == severity ? 1 : 0;
    return n;
}

// The address and port as one text, used in both the table and the section heading. It is
// unescaped, so callers escape it.
std::string Label(const Json::Value& d) { return d["address"].asString() + ":" + Text(d["port"]); }

// ---- the table of devices ----------------------------------------------------------
struct Column {
    const char* heading;
    // Marks the heading as numeric for the page's script. It is set for the Worst column as well,
    // whose cells show a word but carry a rank to sort by.
    bool number;
};
// Row adds its cells in this same order, so a column added, removed or moved here needs the same
// change there.
const Column kColumns[] = {
    {"Device", false}, {"Name", false},     {"Model", false},    {"Serial", false},
    {"Software", false}, {"Channels", true}, {"Login", false},   {"Errors", true},
    {"Warnings", true},  {"Notes", true},    {"Worst", true},
};

// Escapes both texts itself, so callers pass them raw. With an empty sort text the attribute is
// left out; number only sets the class of the cell, not how it is sorted.
std::string Cell(const std::string& text, const std::string& sort = "", bool number = false) {
    std::string cell = "<td";
    if (number) cell += " class=\"num\"";
    if (!sort.empty()) cell += " data-sort=\"" + Escape(sort) + "\"";
    return cell + ">" + Escape(text) + "</td>";
}

std::string Row(const Json::Value& d, size_t index) {
    const std::string worst = d["worst"].asString();
    // Must be built exactly as in Section, whose article carries this id: the link in the first
    // cell and the data-section attribute both point to it.
    const std::string id = "dev-" + std::to_string(index + 1);
    std::string search;
    // Puts the text and kind of each finding into an attribute of the row, so the row can be
    // matched by findings that the table itself does not show.
    for (const Json::Value& f : d["findings"]) search += f["text"].asString() + " " + f["kind"].asString() + " ";
    std::string row = "<tr class=\"sev-" + worst + "\" data-section=\"" + id + "\" data-search=\"" + Escape(search) +
                      "\">";
    // Sorted by address as numbers would be: each dotted part padded.
    std::string key;
    size_t from = 0;
    const std::string address = d["address"].asString();
    while (from <= address.size()) {
        const size_t dot = address.find_first_of(".:", from);
        const std::string part = address.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        key += std::string(part.size() < 5 ? 5 - part.size() : 0, '0') + part + ".";
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    // Five digits hold any port up to 65535, and the padding matches that of the address parts.
    char port[8];
    std::snprintf(port, sizeof(port), "%05u", d["port"].asUInt());
    row += "<td data-sort=\"" + Escape(key + port) + "\"><a href=\"#" + id + "\">" + Escape(Label(d)) + "</a></td>";
    row += Cell(d["name"].asString());
    row += Cell(d["facts"]["model"].asString());
    row += Cell(d["facts"]["serial"].asString());
    row += Cell(d["versions"]["software"].asString());
    row += Cell(Text(d["facts"]["channels"]), Text(d["facts"]["channels"]), true);
    // A device that did not answer shows the result of its login instead, so the reason is visible
    // in the table.
    row += Cell(d["answered"].asBool() ? "answered" : Code(d["login"]));
    const int errors = Count(d["findings"], "error");
    const int warnings = Count(d["findings"], "warning");
    const int notes = Count(d["findings"], "note");
    row += Cell(std::to_string(errors), "", true);
    row += Cell(std::to_string(warnings), "", true);
    row += Cell(std::to_string(notes), "", true);
    // Shows the word but sorts by its rank, so error counts as 3 and comes out above warning as 2.
    row += Cell(worst, std::to_string(Rank(worst)));
    return row + "</tr>\n";
}

// ---- a device's section ----------------------------------------------------------------
class Facts {
public:
    // Drops empty values, so callers can add a fact without first checking that the device
    // supplied it. A value joined from fixed words and fields is not empty even when the fields
    // are, which is why some callers test for the data beforehand.
    void Add(const std::string& label, const std::string& value) {
        if (value.empty()) return;
        m_html += "<div><dt>" + Escape(label) + "</dt><dd>" + Escape(value) + "</dd></div>";
    }
    std::string Html() const { return m_html.empty() ? "" : "<dl class=\"facts\">" + m_html + "</dl>\n"; }

private:
    std::string m_html;
};

// Serves both hard disks and SD cards. Entries are joined with semicolons, for example 1: ok, 500
// of 1000 MB free (50 %). No disks give an empty text, which Facts::Add then drops.
std::string Disks(const Json::Value& disks) {
    std::string text;
    for (const Json::Value& disk : disks) {
        if (!text.empty()) text += "; ";
        text += Text(disk["disk"]) + ": " + disk["state"].asString() + ", " + Text(disk["freeMB"]) + " of " +
                Text(disk["capacityMB"]) + " MB free (" + Text(disk["freePercent"]) + " %)";
    }
    return text;
}

std::string StreamText(const Json::Value& s) {
    if (!s.isObject()) return "";
    // Results are kept as text, so success is recognised by comparing with the text Hex makes of
    // 0.
    if (s["result"].asString() != Hex(0)) return "failed: " + Code(s);
    std::string text;
    // Each measure is optional. With all of them present the text reads like 1920x1080 25 fps,
    // 4096 kbit/s; without a frame rate it says no frames instead.
    if (!s["width"].isNull()) text += Text(s["width"]) + "x" + Text(s["height"]) + " ";
    text += s["frameRate"].isNull() ? "no frames" : Text(s["frameRate"]) + " fps";
    if (!s["bitRateKbps"].isNull()) text += ", " + Text(s["bitRateKbps"]) + " kbit/s";
    return text;
}

std::string Figure(const Json::Value& c) {
    std::string html = "<figure>";
    const Json::Value& snapshot = c["snapshot"];
    const std::string name = c["name"].asString();
    // Three cases are told apart: a thumbnail exists, a snapshot was tried but has no thumbnail,
    // and no snapshot was recorded. In the first the picture itself sits in the page, while the
    // link leads to the file of the full one.
    if (snapshot.isMember("thumbnail")) {
        html += "<a href=\"" + Escape(snapshot["file"].asString()) + "\"><img src=\"" +
                Escape(snapshot["thumbnail"].asString()) + "\" alt=\"" +
                Escape("Snapshot of channel " + Text(c["channel"]) + (name.empty() ? "" : " " + name)) + "\" width=\"" +
                "240\" decoding=\"async\"></a>";
    } else if (snapshot.isObject()) {
        html += "<div class=\"nopicture\">snapshot failed: " + Escape(Code(snapshot)) + "</div>";
    } else {
        html += "<div class=\"nopicture\">no snapshot taken</div>";
    }
    html += "<figcaption><strong>" + Escape(Text(c["channel"]) + (name.empty() ? "" : " · " + name)) + "</strong>";
    // Writes into html by reference and skips empty values, so a stream that was not read leaves
    // no line behind.
    auto line = [&](const std::string& label, const std::string& value) {
        if (!value.empty()) html += "<br>" + Escape(label) + ": " + Escape(value);
    };
    line("main", StreamText(c["streams"]["main"]));
    line("sub", StreamText(c["streams"]["sub"]));
    // A recording state of false is still shown, as no, while video loss and PTZ below appear only
    // when they are true.
    if (c.isMember("recording")) line("recording", Text(c["recording"]));
    if (c["schedule"].isObject()) line("schedule", Text(c["schedule"]["hoursPerWeek"]) + " h a week");
    if (c["videoLoss"].asBool()) line("video", "lost");
    if (c["ptz"].asBool()) line("PTZ", "yes");
    return html + "</figcaption></figure>\n";
}

std::string Section(const Json::Value& d, size_t index) {
    const std::string worst = d["worst"].asString();
    std::string html = "<article class=\"device sev-" + worst + "\" id=\"dev-" + std::to_string(index + 1) + "\">\n";
    const std::string name = d["name"].asString();
    html += "<h3>" + Escape(Label(d) + (name.empty() ? "" : " · " + name)) + "</h3>\n";
    Facts facts;
    // The last error is added only when the login carries one, since its code and text would
    // otherwise leave an empty phrase at the end.
    facts.Add("login", d["user"].asString() + ": " + Code(d["login"]) +
                           (d["login"].isMember("lastError") ? ", last error " + d["login"]["lastError"]["code"].asString() +
                                                                   " " + d["login"]["lastError"]["text"].asString()
                                                             : ""));
    const Json::Value& f = d["facts"];
    facts.Add("model", f["model"].asString());
    facts.Add("serial", f["serial"].asString());
    facts.Add("device type", Text(f["deviceType"]));
    // Tested here because the joined text contains fixed words and would pass Facts::Add even
    // without any counts.
    if (f.isMember("channels")) {
        facts.Add("counts", Text(f["channels"]) + " channels, " + Text(f["alarmInputs"]) + " alarm inputs, " +
                                Text(f["alarmOutputs"]) + " alarm outputs, " + Text(f["disks"]) + " disks");
    }
    const Json::Value& v = d["versions"];
    facts.Add("software", v["software"].asString());
    facts.Add("DSP", v["dsp"].asString());
    facts.Add("hardware", v["hardware"].asString());
    const Json::Value& n = d["network"];
    if (n.isObject()) {
        facts.Add("network", n["address"].asString() + " mask " + n["subnetMask"].asString() + " gateway " +
                                 n["gateway"].asString());
        facts.Add("MAC", n["mac"].asString());
        facts.Add("ports", "TCP " + Text(n["port"]) + ", HTTP " + Text(n["httpPort"]));
        facts.Add("DNS", n["primaryDns"].asString() +
                             (n["secondaryDns"].asString().empty() ? "" : ", " + n["secondaryDns"].asString()));
        facts.Add("PPPoE", n["pppoe"]["enabled"].asBool() ? "on, user " + n["pppoe"]["user"].asString() : "off");
    }
    const Json::Value& clock = d["clock"];
    // With an offset the device's time is shown next to it; a clock entry without one has its text
    // shown instead. A device with no clock entry gets no line.
    if (clock.isMember("offsetSeconds")) {
        facts.Add("clock", clock["device"].asString() + " (" + Text(clock["offsetSeconds"]) + " s from the machine's)");
    } else if (clock.isObject()) {
        facts.Add("clock", clock["text"].asString());
    }
    const Json::Value& ntp = d["ntp"];
    if (ntp.isObject()) {
        facts.Add("NTP", ntp["enabled"].asBool() ? "on, " + ntp["server"].asString() + ":" + Text(ntp["port"]) : "off");
    }
    const Json::Value& status = d["status"];
    if (status.isObject()) {
        facts.Add("disks", Disks(status["disks"]));
        facts.Add("SD cards", Disks(status["sdCards"]));
        std::string inputs;
        for (const Json::Value& i : status["alarmInputs"]) {
            if (i["triggered"].asBool()) inputs += (inputs.empty() ? "" : ", ") + Text(i["input"]);
        }
        // Three outcomes: no inputs listed gives an empty text and so no line, inputs listed but
        // quiet gives none triggered, and otherwise the numbers of the triggered ones are listed.
        facts.Add("alarm inputs", status["alarmInputs"].empty() ? "" : inputs.empty() ? "none triggered" : "triggered: " + inputs);
        std::string outputs;
        for (const Json::Value& o : status["alarmOutputs"]) {
            // A null state is unknown and shown as a question mark. Text turns true into yes,
            // which is what the comparison looks for; other values count as off.
            outputs += (outputs.empty() ? "" : ", ") + Text(o["output"]) + " " + (o["on"].isNull() ? "?" : Text(o["on"]) == "yes" ? "on" : "off");
        }
        facts.Add("alarm outputs", outputs);
    }
    if (d.isMember("ptz")) facts.Add("PTZ head", Text(d["ptz"]));
    facts.Add("surveyed in", Text(d["seconds"]) + " s");
    html += facts.Html();
    if (!d["findings"].empty()) {
        html += "<ul class=\"findings\">\n";
        for (const Json::Value& finding : d["findings"]) {
            const std::string severity = finding["severity"].asString();
            html += "<li class=\"sev-" + severity + "\"><span class=\"badge\">" + Escape(severity) + "</span>" +
                    Escape(finding["text"].asString()) + "</li>\n";
        }
        html += "</ul>\n";
    } else {
        html += "<p class=\"muted\">No findings.</p>\n";
    }
    if (!d["reads"].empty()) {
        // Failed reads are folded away in a details element, so they do not crowd out the findings
        // above. The channel is named only for reads that carry one.
        html += "<details><summary>" + std::to_string(d["reads"].size()) + " read(s) failed</summary><ul>";
        for (const Json::Value& r : d["reads"]) {
            html += "<li>" + Escape(r["read"].asString() + (r.isMember("channel") ? " of channel " + Text(r["channel"]) : "") +
                                    ": " + Code(r)) + "</li>";
        }
        html += "</ul></details>\n";
    }
    if (!d["channels"].empty()) {
        html += "<div class=\"grid\">\n";
        for (const Json::Value& c : d["channels"]) html += Figure(c);
        html += "</div>\n";
    }
    return html + "</article>\n";
}

std::string SummaryHtml(const Json::Value& summary) {
    struct Card {
        // Used twice: to look up the count in the object Summary builds, and as the end of the id
        // of the card. A key renamed in one place but not the other leaves the card without a
        // number.
        const char* key;
        const char* label;
        const char* severity;
    };
    static const Card kCards[] = {
        {"devices", "devices surveyed", "none"}, {"answering", "answering", "none"},
        {"withErrors", "with errors", "error"},  {"withWarnings", "with warnings", "warning"},
        {"withNotes", "with notes", "note"},
    };
    std::string html = "<h2>Summary</h2>\n<ul class=\"cards\">\n";
    for (const Card& c : kCards) {
        html += "<li class=\"sev-" + std::string(c.severity) + "\" id=\"summary-" + c.key + "\"><span class=\"count\">" +
                Text(summary[c.key]) + "</span>" + c.label + "</li>\n";
    }
    const Json::Value& f = summary["findings"];
    // These are totals of findings, whereas the cards above count devices.
    html += "</ul>\n<p>Findings: " + Text(f["error"]) + " errors, " + Text(f["warning"]) + " warnings, " +
            Text(f["note"]) + " notes.</p>\n";
    return html;
}

// Replaces every occurrence of the mark but inserts the value as it is, so callers escape what
// needs it.
void Fill(std::string* page, const std::string& key, const std::string& value) {
    const std::string mark = "{{" + key + "}}";
    size_t at = 0;
    while ((at = page->find(mark, at)) != std::string::npos) {
        page->replace(at, mark.size(), value);
        // Steps over the inserted value. Without this, a value containing its own mark would be
        // found and replaced again without end.
        at += value.size();
    }
}

std::string Page(const Json::Value& report) {
    std::string page = Embedded("report.html");
    const Json::Value& devices = report["devices"];
    std::string columns;
    for (const Column& c : kColumns) {
        columns += std::string("<th scope=\"col\"") + (c.number ? " data-type=\"number\"" : "") + ">" + c.heading + "</th>";
    }
    std::string rows;
    std::string sections;
    for (Json::ArrayIndex i = 0; i < devices.size(); ++i) {
        // Both get the same index, which keeps the ids used in the row and in the section equal.
        rows += Row(devices[i], i);
        sections += Section(devices[i], i);
    }
    const Json::Value& survey = report["survey"];
    // The template's own texts first, then the generated ones (which may
    // hold anything a device said).
    Fill(&page, "style", Embedded("report.css"));
    Fill(&page, "script", Embedded("report.js"));
    Fill(&page, "title", "Site survey: " + Text(report["summary"]["devices"]) + " devices");
    Fill(&page, "start", Escape(survey["start"].asString()));
    Fill(&page, "end", Escape(survey["end"].asString()));
    Fill(&page, "jobs", Text(survey["jobs"]));
    Fill(&page, "clock", Text(survey["thresholds"]["clockSeconds"]));
    Fill(&page, "disk", Text(survey["thresholds"]["diskFreePercent"]));
    Fill(&page, "summary", SummaryHtml(report["summary"]));
    Fill(&page, "columns", columns);
    // Rows and sections last: what they hold is never read as a mark.
    const std::string rowsMark = "{{rows}}";
    const std::string sectionsMark = "{{sections}}";
    const size_t r = page.find(rowsMark);
    if (r != std::string::npos) page.replace(r, rowsMark.size(), rows);
    // Starts behind the inserted rows, so a device text in them that looks like the sections mark
    // is not taken for it. This requires the template to place the sections after the rows;
    // replacing only one occurrence keeps the inserted text out of any later search.
    const size_t s = page.find(sectionsMark, r == std::string::npos ? 0 : r + rows.size());
    if (s != std::string::npos) page.replace(s, sectionsMark.size(), sections);
    return page;
}

// report.json carries no thumbnails: the pictures are files of their own.
Json::Value WithoutThumbnails(Json::Value report) {
    // Works on the copy made by passing the report by value, so the caller's report keeps the
    // thumbnails that the page needs.
    for (Json::Value& d : report["devices"]) {
        for (Json::Value& c : d["channels"]) {
            if (c["snapshot"].isObject()) c["snapshot"].removeMember("thumbnail");
        }
    }
    return report;
}

// Reports success only once Close has succeeded as well. On failure the message of the file is
// copied to error, which is otherwise left untouched.
bool Save(const std::string& path, const std::string& text, std::string* error) {
    SavedFile file;
    if (!file.Open(path)) {
        *error = file.error();
        return false;
    }
    file.Write(text.data(), text.size());
    if (!file.Close()) {
        *error = file.error();
        return false;
    }
    return true;
}

}  // namespace

const std::string& ReportSchema() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const std::string schema = Embedded("report.schema.json");
    return schema;
}

Json::Value Summary(const Json::Value& devices) {
    Json::Value s(Json::objectValue);
    // These count devices, while the object findings adds up the findings themselves. A device
    // with two errors and one note adds 1 to errors and 1 to notes, but 2 and 1 to the totals; it
    // is counted under each severity it has.
    int answering = 0, errors = 0, warnings = 0, notes = 0;
    Json::Value findings(Json::objectValue);
    // Set beforehand so that the totals exist as 0 even for an empty list of devices. Missing ones
    // would come out of Text as nothing instead of a number.
    findings["error"] = 0;
    findings["warning"] = 0;
    findings["note"] = 0;
    for (const Json::Value& d : devices) {
        answering += d["answered"].asBool() ? 1 : 0;
        const int e = Count(d["findings"], "error");
        const int w = Count(d["findings"], "warning");
        const int n = Count(d["findings"], "note");
        errors += e > 0 ? 1 : 0;
        warnings += w > 0 ? 1 : 0;
        notes += n > 0 ? 1 : 0;
        findings["error"] = findings["error"].asInt() + e;
        findings["warning"] = findings["warning"].asInt() + w;
        findings["note"] = findings["note"].asInt() + n;
    }
    s["devices"] = devices.size();
    s["answering"] = answering;
    s["withErrors"] = errors;
    s["withWarnings"] = warnings;
    s["withNotes"] = notes;
    s["findings"] = findings;
    return s;
}

bool WriteReport(const std::string& dir, const Json::Value& report, std::string* error) {
    const char sep = PathSeparator();
    // The files are written in this order, and the first failure stops the chain with its message
    // in error; files already written stay in place. Only report.json is made from the report
    // without thumbnails, while Page receives the full one.
    return Save(dir + sep + "report.schema.json", ReportSchema(), error) &&
           Save(dir + sep + "report.json", JsonText(WithoutThumbnails(report), true) + "\n", error) &&
           Save(dir + sep + "report.html", Page(report), error);
}

}  // namespace survey
}  // namespace probe
