/*
 * Turns SVG text into a glyph outline in font units. ReadSvgOutline sets the em height on a CSVG,
 * whose Parse walks the XML once; ParseElement hands shapes to their own readers, which build
 * point lists in drawing units, and FinishFigure applies the transforms and stores the result.
 * PlaceSvgFigures then scales the figures, turns the y axis over, joins open figures whose ends
 * meet and rounds to 16-bit points. The canvas size must be known before a path is read, because
 * ParsePath picks its curve precision from it. Progress and cancelling go through ReportProgress
 * during the walk.
 */
#include "interchange/svgimport.h"

#include "interchange/cubicsplit.h"
#include "platform/refusalcause.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// Equals sqrt 2 - 1. On a unit circle the controls (1, 0.4142) and (0.4142, 1) have their midpoint
// at (0.7071, 0.7071), which lies on the circle, so the two quadratics meet there without a stored
// point.
constexpr double kQuarterCurve = 0.414213562373;   // tangent length of a quarter ellipse as two quadratics
// The same curve measured from the corner instead of from the tangent point: 1 - 0.4142 = 0.5858.
constexpr double kRoundCorner = 0.585786437627;    // 2 - sqrt 2: the corner controls of a rounded rectangle
// Tolerance in drawing units for points that count as the same, and for arc radii and divisors
// that count as zero.
constexpr double kCoincide = 1e-11;
// Measured in font units, since joining happens after the figures are scaled to the glyph.
constexpr double kJoinDistance = 0.1;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Reading past the end gives a character that is no digit, blank, sign or letter, so the scanning
// loops below stop at the end of the text without a bounds check of their own.
char At(const std::string& s, size_t i)
{
    return i < s.size() ? s[i] : '\0';
}

bool Coincide(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) < kCoincide && std::fabs(ay - by) < kCoincide;
}

std::string ToAnsi(QStringView text)
{
    // Only ASCII characters take part in numbers and commands; every other
    // character stays a character that fits nowhere.
    return text.toUtf8().toStdString();
}

// The attribute's text when the element has it and it is not empty; names are
// matched exactly, as written.
std::optional<QStringView> AttributeText(const QXmlStreamAttributes& element, QStringView name)
{
    for (const QXmlStreamAttribute& attribute : element)
        if (attribute.qualifiedName() == name) {
            const QStringView value = attribute.value();
            return value.isEmpty() ? std::nullopt : std::optional<QStringView>(value);
        }
    return std::nullopt;
}

// The element name in lower case is tag (lower-case ASCII).
bool IsTag(QStringView name, QLatin1StringView tag)
{
    if (name.size() != tag.size())
        return false;
    bool ascii = true;
    for (const QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    // Some non-ASCII letters have ASCII lower-case forms, as the Kelvin sign U+212A has "k", so
    // such a name cannot be refused by its code units alone.
    if (!ascii)
        return name.toString().toLower() == tag;   // full case mapping, as a whole
    for (qsizetype i = 0; i < name.size(); ++i) {
        char c = char(name[i].unicode());
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != tag[i])
            return false;
    }
    return true;
}

// Parses digits[.digits] (as the text holds them) into a double; 0 when there is none.
double ParseDigitsAndDots(const std::string& run)
{
    // A run with more than one dot is read up to the second: "1.2.3" gives 1.2.
    return CSVG::LeadingNumber(run);
}

// sscanf "%f": blanks, then a number with optional sign, fraction and exponent.
bool ScanFloat(const std::string& s, size_t& pos, double& value)
{
    size_t i = pos;
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '\f' || s[i] == '\v'))
        ++i;
    const size_t start = i;
    if (At(s, i) == '+' || At(s, i) == '-')
        ++i;
    bool digits = false;
    while (IsDigit(At(s, i))) {
        ++i;
        digits = true;
    }
    if (At(s, i) == '.') {
        ++i;
        while (IsDigit(At(s, i))) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    // The exponent is taken only when a digit follows the "e" and its sign. In "10em" the scan
    // stops after 10 and leaves pos on the "e".
    if (At(s, i) == 'e' || At(s, i) == 'E') {
        size_t j = i + 1;
        if (At(s, j) == '+' || At(s, j) == '-')
            ++j;
        if (IsDigit(At(s, j))) {
            while (IsDigit(At(s, j)))
                ++j;
            i = j;
        }
    }
    // Narrowed to float and widened again, the precision "%f" stores. pos and value change only on
    // success, so a caller that stops at the first failure keeps what it had.
    value = float(CSVG::LeadingNumber(s.substr(start, i - start)));
    pos = i;
    return true;
}

// atoi: blanks, optional sign, decimal digits.
double LeadingInteger(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (At(s, i) == '+' || At(s, i) == '-')
        negative = s[i++] == '-';
    // Summed as a double, so a long row of digits loses precision instead of overflowing an
    // integer.
    double value = 0.0;
    while (IsDigit(At(s, i)))
        value = value * 10.0 + double(s[i++] - '0');
    return negative ? -value : value;
}

// The default stands only for a missing or empty attribute. Text that does not begin with a number
// gives 0, not the default: rx="auto" reads as 0 even where the default is -1.
double NumberAttribute(const QXmlStreamAttributes& element, QStringView name, double defaultValue)
{
    const std::optional<QStringView> text = AttributeText(element, name);
    if (!text)
        return defaultValue;
    std::string s = ToAnsi(*text);
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return CSVG::LeadingNumber(s.substr(i));
}

// The six-number matrix of a "matrix(" transform; false when it does not parse.
bool ReadMatrix(const std::string& s, size_t pos, double m[6])
{
    size_t i = pos;
    for (int n = 0; n < 6; ++n) {
        while (IsBlank(At(s, i)))
            ++i;
        // Checked before anything is consumed, so a list with fewer than six numbers ends here
        // with false, and ApplyTransform then leaves the figure as it is.
        char c = At(s, i);
        if (!(IsDigit(c) || c == '.' || c == '+' || c == '-'))
            return false;
        std::string run;
        if (c == '+' || c == '-')
            run += s[i++];
        while (IsDigit(At(s, i)) || At(s, i) == '.')
            run += s[i++];
        m[n] = ParseDigitsAndDots(run);
        c = At(s, i);
        // Any other character ends the number and is dropped; blanks, signs and the
        // closing parenthesis stay for what follows.
        if (c != '\0' && !IsBlank(c) && c != '+' && c != '-' && c != ')')
            ++i;
    }
    while (IsBlank(At(s, i)))
        ++i;
    return At(s, i) == ')';
}

// The numbers of a keyword transform from pos (after its parenthesis). True when the
// list is complete (count one of allowed) and ")" follows.
bool ReadKeywordNumbers(const std::string& s, size_t pos, int maxCount, std::vector<double>& numbers,
                        bool (*complete)(size_t))
{
    size_t i = pos;
    while (i < s.size()) {
        const char c = s[i];
        // Each pass through this branch consumes at least one character, a sign, a digit or a dot,
        // so the loop moves on even when the run holds no digits.
        if (IsDigit(c) || c == '.' || c == '+' || c == '-') {
            std::string run;
            if (c == '+' || c == '-')
                run += s[i++];
            while (IsDigit(At(s, i)) || At(s, i) == '.')
                run += s[i++];
            numbers.push_back(ParseDigitsAndDots(run));
            // Looks ahead with a separate index so that the blanks are not consumed. In
            // "translate(10, 20)" the 10 is followed by a comma, the loop skips it and the blank,
            // and 20 is followed by ")", which asks complete(2).
            size_t j = i;
            while (IsBlank(At(s, j)))
                ++j;
            if (At(s, j) == ')')
                return complete(numbers.size());
            // The list is full but not closed, so the keyword has too many numbers and is refused
            // as a whole rather than cut short.
            if (int(numbers.size()) >= maxCount)
                return false;
            continue;
        }
        if (c == ')')
            return complete(numbers.size());
        ++i;
    }
    // The text ended without a closing parenthesis; numbers already holds what was read, but the
    // caller must not use it.
    return false;
}

// Holds the six numbers in the order of an SVG matrix: x' = a*x + c*y + e and y' = b*x + d*y + f.
// The defaults are the identity, so a keyword transform needs to set only the members it changes.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

void ApplyAffine(const Affine& m, CSVGFigure& figure)
{
    for (CDBGlyphPoint& p : figure.points) {
        // Both results need the old coordinates, so they are copied before p.x is overwritten.
        const double x = p.x, y = p.y;
        p.x = m.a * x + m.c * y + m.e;
        p.y = m.b * x + m.d * y + m.f;
    }
}

// Half away from zero, as the outline stores whole units.
double RoundHalfAway(double v)
{
    // Mirrors around zero: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5) alone would give
    // -2. A value that is not a number stays one and is caught by the range check in
    // PlaceSvgFigures.
    return v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
}

} // namespace

// ---------------------------------------------------------------------------
// Scanning helpers

size_t CSVG::SkipSpaces(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// Takes the longest run that can still be one number, which is how numbers written without
// separators come apart: "10-5" gives "10" and then "-5", and "1.5.5" gives "1.5" and then ".5".
// Leading blanks are the caller's task. An empty token means that no number starts at pos.
size_t CSVG::ReadNumberToken(const std::string& text, size_t pos, std::string& token)
{
    token.clear();
    bool dot = false;
    // The previous character of the token decides what may follow; '\0' stands for the start,
    // where a sign, a digit or a dot is accepted but an "e" is not.
    char prev = '\0';
    while (pos < text.size()) {
        const char c = text[pos];
        bool fits = false;
        if (IsDigit(c))
            fits = true;
        else if (c == '.')
            fits = !dot && (prev == '\0' || IsDigit(prev) || prev == '+' || prev == '-');
        else if (c == 'e' || c == 'E')
            fits = IsDigit(prev) || prev == '.';
        else if (c == '+' || c == '-')
            fits = prev == '\0' || prev == 'e' || prev == 'E';
        if (!fits)
            break;
        if (c == '.')
            dot = true;
        token += c;
        prev = c;
        ++pos;
    }
    return pos;
}

// Reads the number at the very start of the text and ignores what follows it; text without digits
// gives 0. The parts are collected and rebuilt in a plain form because std::from_chars takes no
// leading "+". For example "-.5e2px" becomes "0.5e2", reads as 50 and is returned as -50. The
// result does not depend on the locale.
double CSVG::LeadingNumber(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (At(text, i) == '+' || At(text, i) == '-')
        negative = text[i++] == '-';
    std::string intDigits, fracDigits;
    while (IsDigit(At(text, i)))
        intDigits += text[i++];
    if (At(text, i) == '.') {
        ++i;
        while (IsDigit(At(text, i)))
            fracDigits += text[i++];
    }
    if (intDigits.empty() && fracDigits.empty())
        return 0.0;
    std::string exponent;
    if (At(text, i) == 'e' || At(text, i) == 'E') {
        size_t j = i + 1;
        std::string e;
        if (At(text, j) == '+' || At(text, j) == '-')
            e += text[j++];
        // An "e" without digits after it is not an exponent, so it is left with the trailing text
        // that is ignored.
        if (IsDigit(At(text, j))) {
            while (IsDigit(At(text, j)))
                e += text[j++];
            exponent = e;
        }
    }
    std::string normal = (intDigits.empty() ? std::string("0") : intDigits) + "." +
                         (fracDigits.empty() ? std::string("0") : fracDigits);
    if (!exponent.empty())
        normal += "e" + exponent;
    double value = 0.0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars leaves value untouched on a range error, so the result has to be set here:
    // "1e999" becomes infinity and "1e-999" becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large an exponent reads as infinity; too small a one as zero.
        const bool tiny = !exponent.empty() && exponent[0] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// False for a missing attribute and also for an empty one; value is then left as it was.
bool CSVG::GetAttribute(const QXmlStreamAttributes& element, QStringView name, QString& value)
{
    const std::optional<QStringView> text = AttributeText(element, name);
    if (!text)
        return false;
    value = text->toString();
    return true;
}

// Cuts after the last digit or dot: "12.5mm" gives "12.5" and the unit "mm". The unit is put in
// lower case because GetUnitFactor compares exactly.
QString CSVG::SplitUnit(const QString& text, QString& unit)
{
    qsizetype end = text.size();
    // Stops at 1, so the first character stays in the number part even when the text holds no
    // digit at all.
    while (end > 1) {
        const QChar c = text[end - 1];
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            break;
        --end;
    }
    unit = text.mid(end).toLower();
    return text.left(end);
}

// Drawing units per unit at 90 to the inch: 90 / 72 = 1.25 for a point, 90 / 6 = 15 for a pica, 90
// / 25.4 = 3.543307 for a millimetre. Other units, and none at all, count as 1.
double CSVG::GetUnitFactor(const QString& unit)
{
    if (unit == QLatin1String("pt"))
        return 1.25;
    if (unit == QLatin1String("pc"))
        return 15.0;
    if (unit == QLatin1String("mm"))
        return 3.543307;
    if (unit == QLatin1String("cm"))
        return 35.43307;
    if (unit == QLatin1String("in"))
        return 90.0;
    return 1.0;
}

// ---------------------------------------------------------------------------
// Walk

bool CSVG::Parse(const QByteArray& document, double tolerance)
{
    m_dTolerance = tolerance;
    m_bTooDeep = false;
    m_bNotLoaded = false;
    m_bCancelled = false;
    // At least 1, since ReportProgress divides by it.
    m_dTextLength = std::max(1.0, double(document.size()));
    // One pass over the text, each element handled when its start tag is read: no
    // tree is built. The reader loads no DTD, resolves no external entity and caps
    // entity expansion.
    QXmlStreamReader reader(document);
    // Names as written, prefix and all: an undeclared prefix is no fault here.
    reader.setNamespaceProcessing(false);
    int depth = 0;         // elements open, the root being 1
    int passedOver = 0;    // depth of the element whose children are passed over; 0: none
    // Where the previous token ended, which is where the tag now being read begins. Together with
    // the offset after the tag it gives the stretch of text over which a long path spreads its
    // progress.
    qint64 tokenStart = 0;
    while (!reader.atEnd() && !m_bCancelled) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Every element counts, also those passed over, so that the bound is
            // the file's and not the walk's.
            if (++depth > kMaxSvgNesting + 1) {
                m_bTooDeep = true;
                break;
            }
            if (passedOver == 0) {
                m_dElementStart = double(tokenStart);
                m_dElementEnd = double(reader.characterOffset());
                // False asks for the children to be passed over. With a hidden group at depth 2,
                // passedOver becomes 2, the elements at depth 3 and below are only counted, and
                // the end tag at depth 2 sets it back to 0.
                if (!ParseElement(reader.qualifiedName(), reader.attributes()))
                    passedOver = depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Compared before depth is lowered, because passedOver holds the depth the element had
            // while it was open.
            if (passedOver == depth)
                passedOver = 0;
            --depth;
        }
        tokenStart = reader.characterOffset();
    }
    // A reader error counts only when the walk was not stopped on purpose, so that at most one of
    // the three reasons is set.
    m_bNotLoaded = !m_bTooDeep && !m_bCancelled && reader.hasError();
    if (m_bTooDeep || m_bCancelled || m_bNotLoaded) {
        // A drawing read halfway must not be placed as if it were complete.
        m_arrFigures.clear();
        return false;
    }
    // Done after the walk, when the transforms have already been applied in the drawing's own
    // coordinates; shifting first would make a scale or rotation act about the wrong point. With
    // the viewBox "10 20 100 100" the point 15, 30 ends at 5, 10.
    for (CSVGFigure& figure : m_arrFigures)
        for (CDBGlyphPoint& p : figure.points) {
            p.x -= m_ptOrigin.x;
            p.y -= m_ptOrigin.y;
        }
    return true;
}

// A viewBox decides alone: when there is one, width and height are not looked at. Otherwise each
// of the two is read by itself, and one that is missing keeps the value it had.
void CSVG::ReadCanvas(const QXmlStreamAttributes& element)
{
    QString text;
    if (GetAttribute(element, u"viewBox", text)) {
        const std::string s = ToAnsi(text);
        // Numbers that cannot be read stay 0. A height left at 0 is refused later by
        // PlaceSvgFigures with NoCanvas.
        double v[4] = {0, 0, 0, 0};
        size_t pos = 0;
        for (double& value : v)
            if (!ScanFloat(s, pos, value))
                break;
        m_ptOrigin = CDBPoint(v[0], v[1]);
        m_dCanvasWidth = v[2];
        m_dCanvasHeight = v[3];
        return;
    }
    auto sized = [&](QStringView name, double& target) {
        QString value;
        if (!GetAttribute(element, name, value))
            return;
        QString unit;
        SplitUnit(value, unit);
        double number = LeadingInteger(ToAnsi(value));
        // For example height="10cm" gives 10 * 35.43307 = 354.3307 drawing units.
        if (!unit.isEmpty() && unit != QLatin1String("px"))
            number *= GetUnitFactor(unit);
        target = number;
    };
    sized(u"width", m_dCanvasWidth);
    sized(u"height", m_dCanvasHeight);
}

// Places within, a share of 0 to 1 of the current element, on the whole text: an element from
// offset 1000 to 3000 of 10000, half done, reports 0.2. A false answer from the callback is
// remembered, and from then on this returns false without calling it again.
bool CSVG::ReportProgress(double within)
{
    if (m_bCancelled)
        return false;
    if (!m_progress)
        return true;
    const double at = m_dElementStart + std::clamp(within, 0.0, 1.0) * (m_dElementEnd - m_dElementStart);
    m_bCancelled = !m_progress(std::clamp(at / m_dTextLength, 0.0, 1.0));
    return !m_bCancelled;
}

// The return value tells Parse whether to walk the children: false for a hidden group, for the
// definitions below and after a cancel. Names that match nothing give true, so shapes inside
// unknown elements are still read.
bool CSVG::ParseElement(QStringView name, const QXmlStreamAttributes& element)
{
    if (!ReportProgress(0.0))
        return false;
    if (IsTag(name, QLatin1StringView("svg"))) {
        ReadCanvas(element);
    } else if (IsTag(name, QLatin1StringView("rect"))) {
        ParseRect(element);
    } else if (IsTag(name, QLatin1StringView("circle"))) {
        ParseCircle(element);
    } else if (IsTag(name, QLatin1StringView("ellipse"))) {
        ParseEllipse(element);
    } else if (IsTag(name, QLatin1StringView("line"))) {
        ParseLine(element);
    } else if (IsTag(name, QLatin1StringView("polyline"))) {
        ParsePolyline(element);
    } else if (IsTag(name, QLatin1StringView("polygon"))) {
        ParsePolygon(element);
    } else if (IsTag(name, QLatin1StringView("path"))) {
        ParsePath(element);
    } else if (IsTag(name, QLatin1StringView("pattern")) || IsTag(name, QLatin1StringView("clippath"))
               || IsTag(name, QLatin1StringView("marker"))) {
        return false;
    } else if (IsTag(name, QLatin1StringView("g"))) {
        QString display;
        if (GetAttribute(element, u"display", display) && display == QLatin1String("none"))
            return false;
        // One slot: the group's transform stays for the following siblings until
        // the next group element, and nested groups do not combine.
        m_bGroupTransformSet = false;
        m_strGroupTransform.clear();
        QString transform;
        if (GetAttribute(element, u"transform", transform)) {
            m_strGroupTransform = transform;
            m_bGroupTransformSet = true;
        }
    }
    // ParsePath may have been cancelled partway, so the state is looked at again here.
    return !m_bCancelled;
}

// Every shape reader ends here when it has a figure to keep. The element's own transform goes
// first and the group's acts on its result: x = 1 with translate(10) in a group with scale(2)
// gives 22, while the reverse order would give 12. The figure's points are moved out, so the
// caller must not use them afterwards.
void CSVG::FinishFigure(const QXmlStreamAttributes& element, CSVGFigure& figure)
{
    QString transform;
    if (GetAttribute(element, u"transform", transform))
        ApplyTransform(transform, figure);
    if (m_bGroupTransformSet)
        ApplyTransform(m_strGroupTransform, figure);
    m_arrFigures.push_back(std::move(figure));
}

// ---------------------------------------------------------------------------
// Shapes

void CSVG::ParseRect(const QXmlStreamAttributes& element)
{
    QString text;
    if (!GetAttribute(element, u"width", text) || !GetAttribute(element, u"height", text))
        return;
    const double x = NumberAttribute(element, u"x", 0.0);
    const double y = NumberAttribute(element, u"y", 0.0);
    const double w = NumberAttribute(element, u"width", 0.0);
    const double h = NumberAttribute(element, u"height", 0.0);
    // Written as a negated test so that a value that is not a number is refused too.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    double rx = NumberAttribute(element, u"rx", -1.0);
    double ry = NumberAttribute(element, u"ry", -1.0);
    const bool hasRx = GetAttribute(element, u"rx", text);
    const bool hasRy = GetAttribute(element, u"ry", text);
    // The default of -1 only marks a radius that was not given. A negative radius that was written
    // drops the whole rectangle.
    if ((hasRx && rx < 0.0) || (hasRy && ry < 0.0))
        return;
    // One radius given alone serves for both directions.
    if (hasRx && !hasRy)
        ry = rx;
    if (hasRy && !hasRx)
        rx = ry;
    // The first point carries 0x0100 and the last 0x0200, which mark the ends of the contour. Bit
    // 0x0001 is set on points that lie on the outline and is left out on curve controls.
    CSVGFigure figure(0);
    auto add = [&](double px, double py, uint16_t flags) { figure.points.emplace_back(px, py, flags); };
    if (!hasRx && !hasRy) {
        add(x, y + h, 0x0101);
        add(x, y, 0x0001);
        add(x + w, y, 0x0001);
        add(x + w, y + h, 0x0201);
    } else {
        // Larger radii would make opposite corners overlap; at exactly half the side the straight
        // edge shrinks to nothing.
        rx = std::min(w / 2.0, rx);
        ry = std::min(h / 2.0, ry);
        // Distance of a control from the corner. With x = y = 0 and both radii 10, the top left
        // corner runs 0, 10, then the controls 0, 5.86 and 5.86, 0, then 10, 0.
        const double a = kRoundCorner * rx;
        const double b = kRoundCorner * ry;
        add(x, y + h - ry, 0x0101);
        add(x, y + ry, 0x0001);
        add(x, y + b, 0);
        add(x + a, y, 0);
        add(x + rx, y, 0x0001);
        add(x + w - rx, y, 0x0001);
        add(x + w - a, y, 0);
        add(x + w, y + b, 0);
        add(x + w, y + ry, 0x0001);
        add(x + w, y + h - ry, 0x0001);
        add(x + w, y + h - b, 0);
        add(x + w - a, y + h, 0);
        add(x + w - rx, y + h, 0x0001);
        add(x + rx, y + h, 0x0001);
        add(x + a, y + h, 0);
        // The contour ends on a control: the last corner curves back into the first point, which
        // is not repeated.
        add(x, y + h - b, 0x0200);
    }
    FinishFigure(element, figure);
}

namespace {

// Four quarters, each with two controls between points on the axes. For a centre of 0, 0 and radii
// of 100 the first quarter is -100, 0, then the controls -100, 41.42 and -41.42, 100, then 0, 100.
// The last control carries the end mark, and the curve closes onto the first point.
void EllipsePoints(CSVGFigure& figure, double cx, double cy, double rx, double ry)
{
    const double kx = kQuarterCurve * rx;
    const double ky = kQuarterCurve * ry;
    auto add = [&](double px, double py, uint16_t flags) { figure.points.emplace_back(px, py, flags); };
    add(cx - rx, cy, 0x0101);
    add(cx - rx, cy + ky, 0);
    add(cx - kx, cy + ry, 0);
    add(cx, cy + ry, 0x0001);
    add(cx + kx, cy + ry, 0);
    add(cx + rx, cy + ky, 0);
    add(cx + rx, cy, 0x0001);
    add(cx + rx, cy - ky, 0);
    add(cx + kx, cy - ry, 0);
    add(cx, cy - ry, 0x0001);
    add(cx - kx, cy - ry, 0);
    add(cx - rx, cy - ky, 0x0200);
}

} // namespace

void CSVG::ParseCircle(const QXmlStreamAttributes& element)
{
    const double r = NumberAttribute(element, u"r", 0.0);
    if (!(r > 0.0))
        return;
    CSVGFigure figure(2);
    EllipsePoints(figure, NumberAttribute(element, u"cx", 0.0),
                  NumberAttribute(element, u"cy", 0.0), r, r);
    FinishFigure(element, figure);
}

void CSVG::ParseEllipse(const QXmlStreamAttributes& element)
{
    const double rx = NumberAttribute(element, u"rx", 0.0);
    const double ry = NumberAttribute(element, u"ry", 0.0);
    if (!(rx > 0.0) || !(ry > 0.0))
        return;
    CSVGFigure figure(3);
    EllipsePoints(figure, NumberAttribute(element, u"cx", 0.0),
                  NumberAttribute(element, u"cy", 0.0), rx, ry);
    FinishFigure(element, figure);
}

void CSVG::ParseLine(const QXmlStreamAttributes& element)
{
    // No end mark is set, so the line stays an open figure. PlaceSvgFigures can join it with
    // others whose ends it meets; a line left alone has only two points and is dropped there.
    CSVGFigure figure(4);
    figure.points.emplace_back(NumberAttribute(element, u"x1", 0.0),
                               NumberAttribute(element, u"y1", 0.0), uint16_t(0x0101));
    figure.points.emplace_back(NumberAttribute(element, u"x2", 0.0),
                               NumberAttribute(element, u"y2", 0.0), uint16_t(0x0001));
    FinishFigure(element, figure);
}

void CSVG::ParsePolyline(const QXmlStreamAttributes& element)
{
    ParsePointList(element, false);
}

void CSVG::ParsePolygon(const QXmlStreamAttributes& element)
{
    ParsePointList(element, true);
}

// Both forms read the same list and differ only in the end mark: a polygon gets it and is closed,
// while a polyline stays open for joining.
void CSVG::ParsePointList(const QXmlStreamAttributes& element, bool polygon)
{
    QString text;
    if (!GetAttribute(element, u"points", text))
        return;
    const std::string s = ToAnsi(text);
    // Takes one number, with blanks and at most one comma before it. False means that no number
    // stands there, and pos may have moved past the separator.
    auto readOne = [&](size_t& pos, double& value) {
        pos = SkipSpaces(s, pos);
        if (At(s, pos) == ',')
            pos = SkipSpaces(s, pos + 1);
        std::string token;
        pos = ReadNumberToken(s, pos, token);
        if (token.empty())
            return false;
        value = LeadingNumber(token);
        return true;
    };
    CSVGFigure figure(5);
    size_t pos = 0;
    double firstX = 0, firstY = 0;
    int pairs = 0;
    while (pos < s.size()) {
        double x = 0, y = 0;
        // Reading stops at the first incomplete pair and keeps what came before: "0,0 10,0 5"
        // gives the two points 0, 0 and 10, 0.
        if (!readOne(pos, x) || !readOne(pos, y))
            break;
        ++pairs;
        // The first point is held back until a second pair shows that there is a line to draw, so
        // a list of one pair leaves no points.
        if (pairs == 1) {
            firstX = x;
            firstY = y;
            continue;
        }
        if (pairs == 2)
            figure.points.emplace_back(firstX, firstY, uint16_t(0x0101));
        figure.points.emplace_back(x, y, uint16_t(0x0001));
    }
    if (figure.points.size() < 2)
        return;
    if (polygon)
        figure.points.back().flags |= kPointContourEnd;
    FinishFigure(element, figure);
}

// ---------------------------------------------------------------------------
// Transforms

namespace {

bool CompleteTranslateScale(size_t n)
{
    return n == 1 || n == 2;
}
bool CompleteRotate(size_t n)
{
    return n == 1 || n == 3;
}
bool CompleteSkew(size_t n)
{
    return n == 1;
}

} // namespace

// A matrix decides alone, and other keywords in the same text are then not looked at. Without one,
// the keywords found are applied one by one from the right. A keyword whose numbers do not read is
// passed over, and the others still apply.
void CSVG::ApplyTransform(const QString& transform, CSVGFigure& figure)
{
    const std::string s = ToAnsi(transform);
    const size_t matrixAt = s.find("matrix(");
    if (matrixAt != std::string::npos) {
        double m[6];
        // The 7 is the length of "matrix(", so reading starts after the parenthesis.
        if (ReadMatrix(s, matrixAt + 7, m))
            ApplyAffine({m[0], m[1], m[2], m[3], m[4], m[5]}, figure);
        return;
    }
    struct Keyword {
        const char* name;
        size_t at;
    };
    std::vector<Keyword> found;
    for (const char* name : {"translate(", "scale(", "rotate(", "skewX(", "skewY("}) {
        const size_t at = s.find(name);
        if (at != std::string::npos)
            found.push_back({name, at});
    }
    // Rightmost first: the text reads as a composition applied right to left.
    std::sort(found.begin(), found.end(), [](const Keyword& a, const Keyword& b) { return a.at > b.at; });
    for (const Keyword& k : found) {
        const std::string name = k.name;
        const size_t pos = k.at + name.size();
        std::vector<double> n;
        Affine m;
        if (name == "translate(") {
            if (!ReadKeywordNumbers(s, pos, 2, n, CompleteTranslateScale))
                continue;
            m.e = n[0];
            m.f = n.size() == 2 ? n[1] : 0.0;
        } else if (name == "scale(") {
            if (!ReadKeywordNumbers(s, pos, 2, n, CompleteTranslateScale))
                continue;
            m.a = n[0];
            // One number scales both axes alike.
            m.d = n.size() == 2 ? n[1] : n[0];
        } else if (name == "rotate(") {
            if (!ReadKeywordNumbers(s, pos, 3, n, CompleteRotate))
                continue;
            const double angle = n[0] * kPi / 180.0;
            const double cs = std::cos(angle), sn = std::sin(angle);
            m.a = cs;
            m.b = sn;
            m.c = -sn;
            m.d = cs;
            if (n.size() == 3) {
                const double cx = n[1], cy = n[2];
                // Moves the centre of rotation back to where it was. With "rotate(90 10 0)" the
                // offsets are 10 and -10, and the point 10, 0 stays at 10, 0.
                m.e = cx - cx * cs + cy * sn;
                m.f = cy - cx * sn - cy * cs;
            }
        } else if (name == "skewX(") {
            if (!ReadKeywordNumbers(s, pos, 1, n, CompleteSkew))
                continue;
            m.c = std::tan(n[0] * kPi / 180.0);
        } else {
            if (!ReadKeywordNumbers(s, pos, 1, n, CompleteSkew))
                continue;
            m.b = std::tan(n[0] * kPi / 180.0);
        }
        ApplyAffine(m, figure);
    }
}

// ---------------------------------------------------------------------------
// Path data

void CSVG::ArcToQuadratics(std::vector<CDBGlyphPoint>& out, double x1, double y1, double x2, double y2, double cx,
                           double cy, double rx, double ry, double startAngle, double sweep, double rotation)
{
    const double cphi = std::cos(rotation), sphi = std::sin(rotation);
    auto pointAt = [&](double c, double s, double scale) {
        const double ex = rx * c * scale, ey = ry * s * scale;
        return tagDBPOINT{cx + cphi * ex - sphi * ey, cy + sphi * ex + cphi * ey};
    };
    // The tangent has to point the way the arc travels, so it turns round for a negative sweep.
    const double direction = sweep < 0.0 ? -1.0 : 1.0;
    auto tangentAt = [&](double c, double s) {
        const double tx = -rx * s * direction, ty = ry * c * direction;
        return tagDBPOINT{cphi * tx - sphi * ty, sphi * tx + cphi * ty};
    };
    auto addPiece = [&](const tagDBPOINT& c1, const tagDBPOINT& c2, const tagDBPOINT& end) {
        out.emplace_back(c1.x, c1.y, uint16_t(0));
        out.emplace_back(c2.x, c2.y, uint16_t(0));
        out.emplace_back(end.x, end.y, uint16_t(kPointOnCurve));
    };
    // A piece from P (angle a) to Q (angle b) through the crossing of their tangents.
    auto addSpan = [&](const tagDBPOINT& p, double a, const tagDBPOINT& q, double b) {
        const double alpha = std::fabs(b - a);
        const double mid = (a + b) / 2.0;
        // The tangents at both ends cross at the middle angle, at 1 / cos(alpha / 2) times the
        // radius: for a quarter turn 1 / cos 45° = 1.4142. Pieces of at most a quarter keep the
        // cosine well away from zero.
        const tagDBPOINT m = pointAt(std::cos(mid), std::sin(mid), 1.0 / std::cos(alpha / 2.0));
        addPiece({p.x + kQuarterCurve * (m.x - p.x), p.y + kQuarterCurve * (m.y - p.y)},
                 {q.x + kQuarterCurve * (m.x - q.x), q.y + kQuarterCurve * (m.y - q.y)}, q);
    };
    // Exact values for the four axis directions; cos and sin of a multiple of kHalfPi would leave
    // small remainders where 0 is meant.
    static constexpr double kAxisCos[4] = {1, 0, -1, 0};
    static constexpr double kAxisSin[4] = {0, 1, 0, -1};

    const double endAngle = startAngle + sweep;
    std::vector<long long> cuts;
    // Bounds the loops below: with endless or huge angles they would run on without a useful
    // result.
    if (std::isfinite(startAngle) && std::isfinite(sweep) && std::fabs(sweep) <= 2.0 * kTwoPi &&
        std::fabs(startAngle) <= 2.0 * kTwoPi) {
        if (sweep > 0.0) {
            // Multiples of a quarter turn strictly between the ends. A start of 0 with a sweep of
            // half a turn gives only k = 1, since k = 2 falls on the end itself. A full turn
            // starting between two axes crosses four, which is the most that is kept.
            for (long long k = (long long)std::floor(startAngle / kHalfPi) + 1; double(k) * kHalfPi < endAngle; ++k)
                if (double(k) * kHalfPi > startAngle && cuts.size() < 4)
                    cuts.push_back(k);
        } else if (sweep < 0.0) {
            for (long long k = (long long)std::ceil(startAngle / kHalfPi) - 1; double(k) * kHalfPi > endAngle; --k)
                if (double(k) * kHalfPi < startAngle && cuts.size() < 4)
                    cuts.push_back(k);
        }
    }
    tagDBPOINT from{x1, y1};
    double fromAngle = startAngle;
    bool fromIsCut = false;
    int fromQuadrant = 0;
    for (long long k : cuts) {
        // C++ keeps the sign in a remainder, so the second step brings negative k into 0 to 3: k =
        // -1 gives 3, the direction of -90 degrees.
        const int q = int(((k % 4) + 4) % 4);
        const tagDBPOINT to = pointAt(kAxisCos[q], kAxisSin[q], 1.0);
        const double toAngle = double(k) * kHalfPi;
        // Between two axis points the span is a full quarter, so the controls come straight from
        // the exact tangents. The first piece starts at any angle and needs addSpan.
        if (fromIsCut) {
            const tagDBPOINT ta = tangentAt(kAxisCos[fromQuadrant], kAxisSin[fromQuadrant]);
            const tagDBPOINT tb = tangentAt(kAxisCos[q], kAxisSin[q]);
            addPiece({from.x + kQuarterCurve * ta.x, from.y + kQuarterCurve * ta.y},
                     {to.x - kQuarterCurve * tb.x, to.y - kQuarterCurve * tb.y}, to);
        } else {
            addSpan(from, fromAngle, to, toAngle);
        }
        from = to;
        fromAngle = toAngle;
        fromIsCut = true;
        fromQuadrant = q;
    }
    // Ends on the given x2, y2 instead of a computed point, so that the next segment starts
    // exactly where this one stops.
    addSpan(from, fromAngle, tagDBPOINT{x2, y2}, endAngle);
}

// Walks the path data command by command and puts all its subpaths into one figure. Numbers after
// a command repeat it without its letter. When a command's numbers do not read, the walk ends and
// what was drawn before is kept.
void CSVG::ParsePath(const QXmlStreamAttributes& element)
{
    QString data;
    if (!GetAttribute(element, u"d", data))
        return;
    const std::string s = ToAnsi(data);
    CSVGFigure figure(1);
    std::vector<CDBGlyphPoint>& pts = figure.points;
    m_dCurrentX = 0.0;
    m_dCurrentY = 0.0;
    // The start of a subpath is only remembered here. addStart writes it when something is drawn,
    // so a move with nothing after it leaves no point.
    double startX = 0.0, startY = 0.0;
    bool newSubpath = true;
    char command = '\0';
    // The last control of the previous cubic and quadratic. They are used only when the command
    // before was of the matching kind, so they need no reset in between.
    double prevCubicX = 0.0, prevCubicY = 0.0;
    double prevQuadX = 0.0, prevQuadY = 0.0;
    // Cubics are converted at the size they will have in the glyph, where the
    // tolerance is measured in font units: a drawing of a huge canvas is not split
    // ever more finely than the glyph can show, and a small one not on coarse whole
    // units. Read alone (no em given), at the size of a canvas of at least 1000 units.
    double k = (m_dCanvasHeight > 0.0 && m_dCanvasHeight < 1000.0) ? 1000.0 / m_dCanvasHeight : 1.0;
    // The ratio itself is tested as well, since it can overflow or shrink to 0, and the points are
    // divided by k again after conversion. An em of 1000 on a canvas of 24 gives k = 41.67.
    if (m_dEmHeight > 0.0 && m_dCanvasHeight > 0.0 && std::isfinite(m_dEmHeight / m_dCanvasHeight)
        && m_dEmHeight / m_dCanvasHeight > 0.0)
        k = m_dEmHeight / m_dCanvasHeight;

    static const std::string kCommands = "MmLlHhVvCcSsQqTtAaZz";
    auto isCommand = [](char c) { return c != '\0' && kCommands.find(c) != std::string::npos; };

    size_t pos = 0;
    // Reads count numbers from the shared pos. A comma is accepted between numbers, and before the
    // first one only when continuing says that the list follows other values of the same command.
    // After a failure pos and values are partly advanced, so the callers stop reading.
    auto readNumbers = [&](int count, double* values, bool continuing = false) {
        for (int i = 0; i < count; ++i) {
            pos = SkipSpaces(s, pos);
            if ((i > 0 || continuing) && At(s, pos) == ',')
                pos = SkipSpaces(s, pos + 1);
            std::string token;
            pos = ReadNumberToken(s, pos, token);
            if (token.empty())
                return false;
            values[i] = LeadingNumber(token);
        }
        return true;
    };
    // An arc flag is one character "0" or "1", as the path grammar has it, so that
    // the compact form of optimised files ("a1 1 0 0110 0": flags 0 and 1, then 10
    // and 0) reads as written; anything else is read as a number, non-zero setting
    // the flag.
    auto readFlag = [&](double& value) {
        pos = SkipSpaces(s, pos);
        if (At(s, pos) == ',')
            pos = SkipSpaces(s, pos + 1);
        const char c = At(s, pos);
        if (c == '0' || c == '1') {
            value = c - '0';
            ++pos;
            return true;
        }
        return readNumbers(1, &value, true);
    };
    // Where the current contour starts (the figure's first point before any): kept
    // here, since a path of many subpaths would otherwise search back for it at every
    // close.
    int contourStart = 0;
    auto addStart = [&]() {
        if (newSubpath) {
            contourStart = int(pts.size());
            pts.emplace_back(startX, startY, uint16_t(0x0101));
            newSubpath = false;
        }
    };
    // Ends the subpath before a new move, also when it had no "Z". So only the last subpath of a
    // path can stay open, and the mark on the figure's last point is what PlaceSvgFigures tests.
    auto closeForMove = [&]() {
        if (pts.empty() || (pts.back().flags & kPointContourEnd))
            return;
        const int st = contourStart;
        // Points after the start. A last point lying on the start is dropped only when at least
        // three points remain: a square written with its first corner repeated has 4 here and
        // keeps its four corners.
        const int following = int(pts.size()) - 1 - st;
        if (following > 2 && Coincide(pts.back().x, pts.back().y, pts[size_t(st)].x, pts[size_t(st)].y))
            pts.pop_back();
        pts.back().flags |= kPointContourEnd;
    };

    bool reading = true;
    // A path can hold most of a drawing: its progress is told every so many commands.
    constexpr int kCommandsPerReport = 32;
    int commands = 0;
    while (reading) {
        // A cancel leaves before FinishFigure, so no half-read path is stored.
        if (++commands % kCommandsPerReport == 0 && !ReportProgress(double(pos) / double(s.size())))
            return;
        pos = SkipSpaces(s, pos);
        if (At(s, pos) == ',')
            pos = SkipSpaces(s, pos + 1);
        if (pos >= s.size())
            break;
        const char c = s[pos];
        char current;
        bool withLetter;
        if (isCommand(c)) {
            current = c;
            withLetter = true;
            ++pos;
        } else if ((IsDigit(c) || c == '+' || c == '-' || c == '.') && isCommand(command) && command != 'Z' &&
                   command != 'z') {
            current = command;
            withLetter = false;
        } else {
            // An unknown letter becomes the command, so that the numbers after it are passed over
            // instead of repeating the command before it.
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                command = c;
            ++pos;
            continue;
        }
        // Kept before command changes: "S" and "T" must know what was drawn just before them. For
        // a repeat without a letter it is the same command.
        const char previous = command;
        if (withLetter)
            command = current;
        const bool relative = current >= 'a' && current <= 'z';
        // Taken once per command, so all points of a relative curve are measured from its start
        // and not from each other.
        const double ox = relative ? m_dCurrentX : 0.0;
        const double oy = relative ? m_dCurrentY : 0.0;
        double v[7];
        switch (current) {
        case 'M':
        case 'm': {
            if (!readNumbers(2, v)) {
                reading = false;
                break;
            }
            const double x = v[0] + ox, y = v[1] + oy;
            // Only the pair right after the letter moves; further pairs are lines. "M 0 0 10 0 10
            // 10" remembers 0, 0 as the start, and the second pair writes that start and then 10,
            // 0.
            if (withLetter) {
                closeForMove();
                startX = x;
                startY = y;
                newSubpath = true;
            } else {
                if (newSubpath) {
                    closeForMove();
                    addStart();
                }
                pts.emplace_back(x, y, uint16_t(0x0001));
            }
            m_dCurrentX = x;
            m_dCurrentY = y;
            break;
        }
        case 'L':
        case 'l':
        case 'H':
        case 'h':
        case 'V':
        case 'v': {
            const bool horizontal = current == 'H' || current == 'h';
            const bool vertical = current == 'V' || current == 'v';
            if (!readNumbers(horizontal || vertical ? 1 : 2, v)) {
                reading = false;
                break;
            }
            double x = m_dCurrentX, y = m_dCurrentY;
            if (horizontal)
                x = v[0] + ox;
            else if (vertical)
                y = v[0] + oy;
            else {
                x = v[0] + ox;
                y = v[1] + oy;
            }
            // Writes the remembered start when a subpath has just begun. After "Z" without a new
            // move, that is the point of the last move.
            if (withLetter)
                addStart();
            pts.emplace_back(x, y, uint16_t(0x0001));
            m_dCurrentX = x;
            m_dCurrentY = y;
            break;
        }
        case 'C':
        case 'c':
        case 'S':
        case 's': {
            const bool smooth = current == 'S' || current == 's';
            if (!readNumbers(smooth ? 4 : 6, v)) {
                reading = false;
                break;
            }
            double x1, y1, x2, y2, x, y;
            if (smooth) {
                if (previous == 'C' || previous == 'c' || previous == 'S' || previous == 's') {
                    // The control is the mirror image of the last one through the current point:
                    // at 10, 0 with the last control at 8, 3 it is 12, -3.
                    x1 = 2.0 * m_dCurrentX - prevCubicX;
                    y1 = 2.0 * m_dCurrentY - prevCubicY;
                } else {
                    x1 = m_dCurrentX;
                    y1 = m_dCurrentY;
                }
                x2 = v[0] + ox;
                y2 = v[1] + oy;
                x = v[2] + ox;
                y = v[3] + oy;
            } else {
                x1 = v[0] + ox;
                y1 = v[1] + oy;
                x2 = v[2] + ox;
                y2 = v[3] + oy;
                x = v[4] + ox;
                y = v[5] + oy;
            }
            if (withLetter)
                addStart();
            // Converted at the size of a canvas of at least 1000 units, so that the
            // tolerance is measured there.
            std::vector<CDBGlyphPoint> quad;
            AppendCubicAsQuadratics({m_dCurrentX * k, m_dCurrentY * k}, {x1 * k, y1 * k}, {x2 * k, y2 * k},
                                    {x * k, y * k}, m_dTolerance, quad);
            for (const CDBGlyphPoint& q : quad)
                pts.emplace_back(q.x / k, q.y / k, q.flags);
            // The end is taken from the numbers as read, not from the scaled copy, so no rounding
            // from multiplying and dividing by k gathers along the path.
            pts.emplace_back(x, y, uint16_t(0x0001));
            prevCubicX = x2;
            prevCubicY = y2;
            m_dCurrentX = x;
            m_dCurrentY = y;
            break;
        }
        case 'Q':
        case 'q': {
            if (!readNumbers(4, v)) {
                reading = false;
                break;
            }
            const double x1 = v[0] + ox, y1 = v[1] + oy, x = v[2] + ox, y = v[3] + oy;
            if (withLetter)
                addStart();
            // An on-curve point midway between two controls is implied by them, so it can be left
            // out: controls 2, 4 and 6, 4 imply 4, 4. Without a letter the segment before was also
            // a quadratic, so the last but one point is its control.
            if (!withLetter && pts.size() >= 2) {
                const CDBGlyphPoint& before = pts[pts.size() - 2];
                if (Coincide(pts.back().x, pts.back().y, (before.x + x1) / 2.0, (before.y + y1) / 2.0))
                    pts.pop_back();
            }
            pts.emplace_back(x1, y1, uint16_t(0));
            pts.emplace_back(x, y, uint16_t(0x0001));
            prevQuadX = x1;
            prevQuadY = y1;
            m_dCurrentX = x;
            m_dCurrentY = y;
            break;
        }
        case 'T':
        case 't': {
            if (!readNumbers(2, v)) {
                reading = false;
                break;
            }
            const double x = v[0] + ox, y = v[1] + oy;
            if (withLetter)
                addStart();
            // The mirrored control is remembered in turn, so a chain of "T" goes on: at 10, 0 with
            // the last control at 5, 5 it is 15, -5, and after an end at 20, 0 the next is 25, 5.
            if (previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't') {
                const double cx = 2.0 * m_dCurrentX - prevQuadX, cy = 2.0 * m_dCurrentY - prevQuadY;
                pts.emplace_back(cx, cy, uint16_t(0));
                prevQuadX = cx;
                prevQuadY = cy;
            } else {
                // Without a quadratic before it the segment is straight, and its control counts as
                // lying on its start, for the next "T" to mirror.
                prevQuadX = m_dCurrentX;
                prevQuadY = m_dCurrentY;
            }
            pts.emplace_back(x, y, uint16_t(0x0001));
            m_dCurrentX = x;
            m_dCurrentY = y;
            break;
        }
        case 'A':
        case 'a': {
            if (!readNumbers(3, v) || !readFlag(v[3]) || !readFlag(v[4]) || !readNumbers(2, v + 5, true)) {
                reading = false;
                break;
            }
            const double x1 = m_dCurrentX, y1 = m_dCurrentY;
            const double x2 = v[5] + ox, y2 = v[6] + oy;
            double rx = v[0], ry = v[1];
            const double phi = v[2] * kPi / 180.0;
            const bool largeArc = v[3] != 0.0;
            const bool sweepFlag = v[4] != 0.0;
            // An arc that ends where it starts draws nothing, and no centre could be derived for
            // it.
            if (Coincide(x1, y1, x2, y2))
                break;
            auto straight = [&]() {
                if (withLetter)
                    addStart();
                pts.emplace_back(x2, y2, uint16_t(0x0001));
            };
            // With a radius of zero there is no ellipse to follow and the divisions below would
            // fail, so a straight line is drawn.
            if (std::fabs(rx) < kCoincide || std::fabs(ry) < kCoincide) {
                straight();
            } else {
                rx = std::fabs(rx);
                ry = std::fabs(ry);
                // Finds the centre from the two ends. Half the chord is turned into the ellipse's
                // own axes, where the radii apply directly; the centre is found there as cxp, cyp
                // and then turned back and moved to the middle of the chord.
                const double cphi = std::cos(phi), sphi = std::sin(phi);
                const double dx = (x1 - x2) / 2.0, dy = (y1 - y2) / 2.0;
                const double x1p = cphi * dx + sphi * dy;
                const double y1p = -sphi * dx + cphi * dy;
                // Above 1 the radii are too short to span the chord, and both grow by the same
                // factor until they just reach. From 0, 0 to 20, 0 with radii of 5, lambda is 100
                // / 25 = 4, so the radii become 10.
                const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
                if (lambda > 1.0) {
                    rx *= std::sqrt(lambda);
                    ry *= std::sqrt(lambda);
                }
                const double d = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
                double coef = 0.0;
                if (std::fabs(d) >= kCoincide) {
                    const double q = (rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p) / d;
                    // With radii that only just reach, rounding can bring q slightly below zero.
                    // Leaving coef at 0 then puts the centre on the middle of the chord and avoids
                    // the root of a negative number.
                    if (q >= kCoincide)
                        coef = std::sqrt(q);
                }
                // Two ellipses of this size pass through both ends; the two flags together choose
                // which centre is used.
                if (largeArc == sweepFlag)
                    coef = -coef;
                const double cxp = coef * rx * y1p / ry;
                const double cyp = -coef * ry * x1p / rx;
                const double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2.0;
                const double cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2.0;
                const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
                const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
                const double un = std::hypot(ux, uy), vn = std::hypot(vx, vy);
                // Rounding can push the cosine just past 1, for which acos gives no number.
                double theta1 = std::acos(std::clamp(ux / un, -1.0, 1.0));
                if (uy < 0.0)
                    theta1 = -theta1;
                double dtheta = std::acos(std::clamp((ux * vx + uy * vy) / (un * vn), -1.0, 1.0));
                if (ux * vy - uy * vx < 0.0)
                    dtheta = -dtheta;
                // acos yields the shorter turn, so when its direction is not the one asked for,
                // the arc goes the other way round: a quarter turn back becomes three quarters
                // forward.
                if (!sweepFlag && dtheta > 0.0)
                    dtheta -= kTwoPi;
                else if (sweepFlag && dtheta < 0.0)
                    dtheta += kTwoPi;
                if (!std::isfinite(theta1) || !std::isfinite(dtheta) || !std::isfinite(cx) || !std::isfinite(cy)) {
                    // Numbers too large to place the ellipse: the chord stands for it.
                    straight();
                } else {
                    addStart();
                    ArcToQuadratics(pts, x1, y1, x2, y2, cx, cy, rx, ry, theta1, dtheta, phi);
                }
            }
            m_dCurrentX = x2;
            m_dCurrentY = y2;
            break;
        }
        case 'Z':
        case 'z': {
            if (!pts.empty()) {
                // Drops a last point that repeats the start, by the same rule as closeForMove. The
                // current point then returns to the start, from which a following relative command
                // is measured.
                const int st = contourStart;
                const int following = int(pts.size()) - 1 - st;
                const CDBGlyphPoint& last = pts.back();
                if (following > 2 && (last.flags & kPointOnCurve) &&
                    Coincide(last.x, last.y, pts[size_t(st)].x, pts[size_t(st)].y))
                    pts.pop_back();
                pts.back().flags |= kPointContourEnd;
                m_dCurrentX = pts[size_t(st)].x;
                m_dCurrentY = pts[size_t(st)].y;
            }
            newSubpath = true;
            break;
        }
        default:
            break;
        }
    }
    FinishFigure(element, figure);
}

// ---------------------------------------------------------------------------
// Placement and joining

namespace {

// A square of 0.1 to each side rather than a round distance; FigureEnds relies on this limit for
// each axis separately.
bool Meet(const CDBGlyphPoint& a, const CDBGlyphPoint& b)
{
    return std::fabs(a.x - b.x) < kJoinDistance && std::fabs(a.y - b.y) < kJoinDistance;
}

// The ends of the open figures by the cell of twice the join distance they fall in,
// so that the figures an end meets are looked for in the 3 × 3 cells around it
// rather than in the whole list. Ends too far out for a cell (and ends that are not
// numbers) are kept in one list of their own and compared with every end.
class FigureEnds {
public:
    void Add(const CDBGlyphPoint& p, uint32_t figure)
    {
        if (const auto cell = CellOf(p))
            m_cells[*cell].push_back(figure);
        else
            m_far.push_back(figure);
    }

    // Calls visit for every figure with an end that may meet p (and some that do not:
    // an end that has moved since it was added stays listed at its old place).
    template <class Visit>
    void ForNear(const CDBGlyphPoint& p, Visit visit) const
    {
        for (const uint32_t figure : m_far)
            visit(figure);
        const auto cell = CellOf(p);
        if (!cell)
            return;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                // Cells are 0.2 wide and ends that meet differ by less than 0.1 on each axis, so
                // they lie in the same cell or in neighbouring ones.
                const auto found = m_cells.find({cell->x + dx, cell->y + dy});
                if (found != m_cells.end())
                    for (const uint32_t figure : found->second)
                        visit(figure);
            }
    }

private:
    struct Cell {
        int64_t x, y;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            // The hexadecimal constant does not fit a signed 64-bit integer and is therefore
            // unsigned, so the product wraps round instead of overflowing.
            return std::hash<int64_t>()(c.x * 0x9E3779B97F4A7C15ll ^ c.y);
        }
    };
    static std::optional<Cell> CellOf(const CDBGlyphPoint& p)
    {
        constexpr double kLimit = 1e12;
        // The limit keeps the division and the conversion to int64_t in range. The negated tests
        // also send values that are not numbers to the separate list.
        if (!(std::fabs(p.x) < kLimit) || !(std::fabs(p.y) < kLimit))
            return std::nullopt;
        return Cell{int64_t(std::floor(p.x / (2 * kJoinDistance))), int64_t(std::floor(p.y / (2 * kJoinDistance)))};
    }

    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> m_cells;
    std::vector<uint32_t> m_far;
};

bool FiguresMeet(const std::vector<CDBGlyphPoint>& f, const std::vector<CDBGlyphPoint>& g)
{
    return Meet(f.front(), g.front()) || Meet(f.front(), g.back()) || Meet(f.back(), g.front()) ||
           Meet(f.back(), g.back());
}

// G joined into F, by the first of the four ways their ends meet.
void JoinInto(std::vector<CDBGlyphPoint>& f, const std::vector<CDBGlyphPoint>& g)
{
    std::vector<CDBGlyphPoint> result;
    result.reserve(f.size() + g.size());
    if (Meet(f.front(), g.front())) {
        // G reversed without its first point, then F; the new first point starts the contour.
        result.assign(g.rbegin(), g.rend() - 1);
        if (!result.empty()) {
            result.front().flags |= kPointContourStart;
            f.front().flags &= uint16_t(~kPointContourStart);
        }
        result.insert(result.end(), f.begin(), f.end());
    } else if (Meet(f.front(), g.back())) {
        result.assign(g.begin(), g.end() - 1);
        // The shared point is stored once: G gives up its last point and F keeps its first, which
        // now lies inside the contour and so loses the start mark.
        f.front().flags &= uint16_t(~kPointContourStart);
        result.insert(result.end(), f.begin(), f.end());
    } else if (Meet(f.back(), g.front())) {
        f.insert(f.end(), g.begin() + 1, g.end());
        return;
    } else {
        // Starts below the last index, since G's last point is the shared one: four points are
        // appended in the order 2, 1, 0. G's first point ends up last, so its start mark is
        // removed.
        for (size_t i = g.size() - 1; i-- > 0;) {
            CDBGlyphPoint p = g[i];
            p.flags &= uint16_t(~kPointContourStart);
            f.push_back(p);
        }
        return;
    }
    f = std::move(result);
}

// Joins the open figures in passes over the list: each pass looks at the figures in
// order; the first that closes on itself is closed (and only when it was the first of
// its pass does a new pass begin), and the first that meets a later figure takes the
// first such figure in and begins a new pass. A new pass finds the figures before the
// one just grown as they were (none closes on itself or meets a later one), except
// that they may meet its new ends: so the walk goes back to the first of those, or
// else stays where it is, instead of starting over.
void JoinOpenFigures(std::vector<std::vector<CDBGlyphPoint>>& open, std::vector<std::vector<CDBGlyphPoint>>& closed)
{
    const uint32_t n = uint32_t(open.size());
    constexpr uint32_t kNone = UINT32_MAX;
    // The figures still open, as a list in their order.
    std::vector<uint32_t> next(n), previous(n);
    for (uint32_t i = 0; i < n; ++i) {
        next[i] = i + 1 < n ? i + 1 : kNone;
        previous[i] = i > 0 ? i - 1 : kNone;
    }
    uint32_t first = n > 0 ? 0 : kNone;
    std::vector<bool> gone(n, false);
    auto remove = [&](uint32_t i) {
        gone[i] = true;
        if (previous[i] != kNone)
            next[previous[i]] = next[i];
        else
            first = next[i];
        if (next[i] != kNone)
            previous[next[i]] = previous[i];
    };
    FigureEnds ends;
    for (uint32_t i = 0; i < n; ++i) {
        ends.Add(open[i].front(), i);
        ends.Add(open[i].back(), i);
    }
    // The first figure still open, after or before f as asked, that meets f.
    auto partner = [&](uint32_t f, bool after) {
        // kNone is larger than any index, so the comparison with found keeps the smallest index
        // whatever order the cells are visited in.
        uint32_t found = kNone;
        auto consider = [&](uint32_t g) {
            // gone has to be tested before FiguresMeet, because the points of a removed figure
            // have been moved or cleared and have no front or back.
            if (!gone[g] && (after ? g > f : g < f) && g < found && FiguresMeet(open[f], open[g]))
                found = g;
        };
        ends.ForNear(open[f].front(), consider);
        ends.ForNear(open[f].back(), consider);
        return found;
    };

    uint32_t at = first;
    while (at != kNone) {
        // The reference stays valid through the joins, as open is not resized until the end.
        std::vector<CDBGlyphPoint>& f = open[at];
        if (Meet(f.front(), f.back())) {
            f.back().flags |= kPointContourEnd;
            closed.push_back(std::move(f));
            const bool firstOfPass = at == first;
            remove(at);
            if (!firstOfPass)
                break;
            at = first;
            continue;
        }
        const uint32_t g = partner(at, true);
        if (g == kNone) {
            at = next[at];
            continue;
        }
        JoinInto(f, open[g]);
        remove(g);
        open[g].clear();
        // Joining moved the ends, so they are listed again. The old entries stay, which is
        // harmless because FiguresMeet compares the real points.
        ends.Add(f.front(), at);
        ends.Add(f.back(), at);
        if (const uint32_t before = partner(at, false); before != kNone)
            at = before;
    }
    // Figures that never closed get an end mark if they have three points or more; with fewer they
    // enclose nothing and are dropped.
    for (uint32_t i = first; i != kNone; i = next[i]) {
        std::vector<CDBGlyphPoint>& f = open[i];
        if (f.size() >= 3) {
            f.back().flags |= kPointContourEnd;
            closed.push_back(std::move(f));
        }
    }
    open.clear();
}

} // namespace

// Fits the canvas height to ascent + descent and writes outline only when all points fit, so a
// refused drawing leaves it as it was.
SvgReadResult PlaceSvgFigures(const CSVG& svg, int ascent, int descent, SvgOutline& outline)
{
    const double h = svg.m_dCanvasHeight;
    if (!(h > 0.0) || !std::isfinite(h))
        return SvgReadResult::NoCanvas;
    const double g = double(ascent + descent) / h;
    std::vector<std::vector<CDBGlyphPoint>> closed, open;
    closed.reserve(svg.m_arrFigures.size());
    size_t total = 0;
    for (const CSVGFigure& figure : svg.m_arrFigures) {
        total += figure.points.size();
        if (figure.points.empty())
            continue;
        std::vector<CDBGlyphPoint> pts = figure.points;
        for (CDBGlyphPoint& p : pts) {
            p.x = p.x * g;
            // SVG counts y downwards and the font upwards from the baseline. With ascent 880,
            // descent 120 and a canvas height of 100 the scale is 10: y = 0 lands on 880 and y =
            // 100 on -120.
            p.y = double(ascent) - p.y * g;
        }
        if (pts.back().flags & kPointContourEnd)
            closed.push_back(std::move(pts));
        else
            open.push_back(std::move(pts));
    }
    JoinOpenFigures(open, closed);

    std::vector<CGlyphPoint> points;
    points.reserve(total);
    for (const std::vector<CDBGlyphPoint>& f : closed)
        for (const CDBGlyphPoint& p : f) {
            const double x = RoundHalfAway(p.x), y = RoundHalfAway(p.y);
            // A point beyond the 16-bit range would wrap to the opposite side.
            if (!(x >= -32768.0 && x <= 32767.0 && y >= -32768.0 && y <= 32767.0))
                return SvgReadResult::OutOfRange;
            points.emplace_back(int16_t(x), int16_t(y), uint16_t(p.flags | kPointSelected));
        }
    const double width = std::trunc(svg.m_dCanvasWidth * g);
    outline.points = std::move(points);
    // The finite test comes first, since clamp does not bring a value that is not a number into
    // range for the conversion.
    outline.advanceWidth = std::isfinite(width) ? int32_t(std::clamp(width, 0.0, 32767.0)) : 0;
    return SvgReadResult::Ok;
}

SvgReadResult ReadSvgOutline(const QByteArray& bytes, int ascent, int descent, double tolerance, SvgOutline& outline,
                             const SvgReadProgress& progress)
{
    // Shares of the whole: the walk through the text, then the placing.
    constexpr int kWalked = 90;
    auto tell = [&](int percent) { return !progress || progress(percent); };
    CSVG svg;
    // Must be set before Parse, because ParsePath uses it to choose the scale for converting
    // cubics.
    svg.m_dEmHeight = double(ascent) + double(descent);
    // Maps the share of 0 to 1 told by ReportProgress onto 0 to 90 percent. Returning false from
    // progress cancels the walk.
    if (progress)
        svg.m_progress = [&](double done) { return progress(int(done * kWalked)); };
    if (!svg.Parse(bytes, tolerance)) {
        if (svg.Cancelled())
            return SvgReadResult::Cancelled;
        return svg.TooDeep() ? SvgReadResult::TooDeep : SvgReadResult::NotLoaded;
    }
    if (!tell(kWalked))
        return SvgReadResult::Cancelled;
    return PlaceSvgFigures(svg, ascent, descent, outline);
}

QString SvgRefusalMessage(SvgReadResult result)
{
    switch (result) {
    case SvgReadResult::NotLoaded: return ImportReadFailedMessage(QStringLiteral("XMLの書式が正しくありません。"));
    case SvgReadResult::TooDeep:
        return ImportReadFailedMessage(QStringLiteral("要素の入れ子が深すぎます（%1段まで）。").arg(kMaxSvgNesting));
    case SvgReadResult::NoCanvas: return ImportReadFailedMessage(QStringLiteral("図の高さ（viewBoxまたはheight）がありません。"));
    case SvgReadResult::OutOfRange: return ImportReadFailedMessage(kImportOutOfRangeCause);
    // These two have no cause of their own, so they leave the switch and get the general message
    // below.
    case SvgReadResult::Ok:
    case SvgReadResult::Cancelled: break;
    }
    return QString::fromUtf8(kImportReadFailedMessage);
}
