#pragma once
// The user's manual as the build makes it (<build>/help/index.html), read as the
// well-formed XHTML it is written as: its sections by anchor and the links between
// them. A section is a heading with an id and everything up to the next heading of
// the same or a higher level (its sub-sections included).

#include "testenv.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>
#include <vector>

namespace builtmanual {

struct Section {
    int level = 0;
    QString heading;
    QString text;          // the body's text, without the heading
    QStringList codes;     // the texts of its <code> elements
    QStringList cells;     // the texts of its table cells
};

struct Manual {
    QString error;                       // why it could not be read; empty when it was
    std::vector<QString> anchors;        // the sections' anchors in the order of the page
    std::map<QString, Section> sections; // by anchor
    QStringList links;                   // the targets of its links to anchors of the page
};

inline QString ManualPath()
{
    return testenv::BinaryDir() + QStringLiteral("/help/index.html");
}

inline Manual Read(const QString& path = ManualPath())
{
    Manual manual;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        manual.error = QStringLiteral("cannot open ") + path;
        return manual;
    }
    QXmlStreamReader xml(&file);
    std::vector<QString> open;   // the sections the text reaches, outermost first
    QString* headingText = nullptr;
    int inCode = 0, inCell = 0;
    QString code, cell;
    const auto headingLevel = [](QStringView name) {
        return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6' ? name[1].unicode() - u'0' : 0;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (const int level = headingLevel(name)) {
                while (!open.empty() && manual.sections[open.back()].level >= level)
                    open.pop_back();
                const QString id = xml.attributes().value(QStringLiteral("id")).toString();
                if (!id.isEmpty()) {
                    manual.anchors.push_back(id);
                    manual.sections[id].level = level;
                    open.push_back(id);
                    headingText = &manual.sections[id].heading;
                }
            } else if (name == u"a" && xml.attributes().value(QStringLiteral("href")).startsWith(u'#')) {
                manual.links << xml.attributes().value(QStringLiteral("href")).mid(1).toString();
            } else if (name == u"code") {
                ++inCode;
            } else if (name == u"td" || name == u"th") {
                ++inCell;
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (headingLevel(name)) {
                headingText = nullptr;
            } else if (name == u"code" && inCode > 0 && --inCode == 0) {
                for (const QString& id : open)
                    manual.sections[id].codes << code;
                code.clear();
            } else if ((name == u"td" || name == u"th") && inCell > 0 && --inCell == 0) {
                for (const QString& id : open)
                    manual.sections[id].cells << cell.trimmed();
                cell.clear();
            }
        } else if (xml.isCharacters()) {
            const QString text = xml.text().toString();
            if (headingText) {
                *headingText += text;
                continue;
            }
            for (const QString& id : open)
                manual.sections[id].text += text;
            if (inCode)
                code += text;
            if (inCell)
                cell += text;
        }
    }
    if (xml.hasError())
        manual.error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    for (auto& [id, section] : manual.sections)
        section.heading = section.heading.trimmed();
    return manual;
}

} // namespace builtmanual
