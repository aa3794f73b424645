/*
 * Loads the scenario corpus. loadCorpus lists a folder's *.txt files in name order, and
 * loadScenario reads each one and names it by its base name. parseScenario then takes out the
 * expect lines, parsing each through parseExpectation, and hands the rest of the text to the
 * simulator's script parser. Each expect line is blanked rather than removed, so the script
 * parser's line numbers still match the file.
 */
#include "Scenario.h"

#include <QDir>
#include <QFile>

#include <sstream>

namespace geval {

bool parseExpectation(const std::string& words, Expectation& e) {
    std::istringstream in(words);
    std::string word;
    in >> word;
    if (word == "none") {
        e.kind = Expectation::None;
    } else if (word == "press") {
        e.kind = Expectation::Press;
        if (!(in >> e.button) || e.button < 1 || e.button > 4) return false;
        std::string within;
        // The within clause is optional, but any word after the button must be "within" followed
        // by a number above zero; "press 1 within 15" sets withinMm to 15, and !(x > 0) also
        // rejects NaN.
        if (in >> within && (within != "within" || !(in >> e.withinMm) || !(e.withinMm > 0.0f))) return false;
    } else if (word == "wheel") {
        e.kind = Expectation::Wheel;
        std::string dir, op;
        in >> dir >> op;
        // "wheel up >= 3" sets up and atLeast 3; any other direction or operator fails.
        if ((dir != "up" && dir != "down") || op != ">=" || !(in >> e.atLeast)) return false;
        e.up = dir == "up";
    } else if (word == "travel") {
        e.kind = Expectation::Travel;
        std::string op;
        in >> op;
        if (op != ">=" || !(in >> e.atLeast)) return false;
    } else {
        return false;
    }
    std::string rest;
    // A word left after a complete expectation makes the whole line invalid.
    return !(in >> rest);
}

bool parseScenario(const std::string& name, const std::string& text, Scenario& out, std::string& error) {
    // The reset means a reused Scenario keeps nothing from an earlier parse.
    out = Scenario();
    out.name = name;
    // "pinch-fast" gives family "pinch"; a name without '-' gives npos, so the whole name is its
    // own family.
    out.family = name.substr(0, name.find('-'));
    std::istringstream lines(text);
    std::string script;
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first;
        words >> first;
        if (first == "expect") {
            Expectation e;
            std::string rest;
            std::getline(words, rest);
            if (!parseExpectation(rest, e)) {
                error = name + " line " + std::to_string(lineNo) +
                        ": expect press N [within MM], none, "
                        "wheel up|down >= N or travel >= N";
                return false;
            }
            out.expectations.push_back(e);
            line.clear();  // the script keeps its line numbers
        }
        script += line + '\n';
    }
    // The script parser's error is prefixed with the scenario's name.
    if (!handsim::parseScript(script, out.script, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

bool loadScenario(const std::string& path, Scenario& out, std::string& error) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot read " + path;
        return false;
    }
    // completeBaseName drops only the last suffix, so "a.b.txt" is named "a.b".
    return parseScenario(QFileInfo(f).completeBaseName().toStdString(), f.readAll().toStdString(), out, error);
}

bool loadCorpus(const std::string& folder, std::vector<Scenario>& out, std::string& error) {
    const QDir dir(QString::fromStdString(folder));
    // Sorted by name, the corpus comes in a fixed order, which keeps the random draws made per
    // scenario repeatable.
    const QStringList files = dir.entryList({"*.txt"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        error = "no scenarios in " + folder;
        return false;
    }
    for (const QString& f : files) {
        Scenario s;
        // The first file that fails stops the load; scenarios already pushed stay in out.
        if (!loadScenario(dir.filePath(f).toStdString(), s, error)) return false;
        out.push_back(std::move(s));
    }
    return true;
}

}  // namespace geval
