/*
 * Reads, edits and saves spreadsheet workbooks as zip packages of XML parts. A sheet is split on
 * first use into the XML before its rows, each row as an unchanging text, and the XML after them;
 * a cell write replaces its row's text. A save takes a snapshot on the workbook's thread, sharing
 * those texts, and compresses and writes it there or on the workbook's saving thread. Each sheet
 * keeps a compression stream between saves, so rows handed over for good are not compressed again.
 * Background saves report their failures as outcomes, other calls throw WorkbookError.
 */
#include "foundation/WorkbookFile.h"

#include "foundation/FileWriteFault.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QScopeGuard>

#include <pugixml.hpp>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

namespace {

// Rows and columns count from 1, and these are the last ones a sheet can have; column 16384 is
// XFD. parseCellRef holds addresses given as text to them, checkCell those given as numbers.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// A part larger than this is taken for a damaged (or hostile) package, not a log workbook: a
// full sheet of the widest log stays well below it.
constexpr zip_uint64_t MaxPartSize = zip_uint64_t(512) << 20;
// Sheet XML packs some tens of times smaller; a large part that inflates far more than that is
// a compression bomb, refused before its bytes are allocated.
constexpr zip_uint64_t MaxInflationRatio = 200;
// A small part costs little memory whatever its ratio, so the ratio counts only above 16 MiB. A
// part of 20 MiB (20971520 bytes) stored in fewer than 104857 bytes is refused; one of 15 MiB is
// not tested.
constexpr zip_uint64_t RatioCheckedFrom = zip_uint64_t(16) << 20;
// Sheet ids are unsigned 32-bit numbers in the file format.
constexpr unsigned long long MaxSheetId = 0xFFFFFFFFull;
// Saves writing their files at once, whatever the number of workbooks: each holds a file open
// while it writes, and hundreds of log workbooks saved at one tick must stay far below the
// program's open-file limit.
constexpr std::ptrdiff_t MaxSavesWriting = 4;

// Made on first use and shared by the saving threads, which take a place around
// WorkbookSaveJob::write and give it back when that ends or throws. A save written directly on the
// caller's thread takes no place.
std::counting_semaphore<MaxSavesWriting>& savesWriting()
{
    static std::counting_semaphore<MaxSavesWriting> writing(MaxSavesWriting);
    return writing;
}

// These names are compared as whole strings with the attributes of a package. The same strings go
// into what is written, so a sheet added by addSheetPart is recognised again when the saved file
// is opened.
const char* const NsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const NsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const RelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const RelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char* const TypeWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const TypeWorkbook = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char* const TypeTemplate = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";

// Goes in front of the parts printed by printDocument and of a new workbook's parts, whose
// constants below have no declaration of their own.
const char* const XmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The package of a new workbook: one empty sheet and the default cell format.
const char* const NewContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";
// The target is relative to the package root; readStructure follows this relationship to find the
// workbook part.
const char* const NewRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char* const NewWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
// Targets are relative to xl/, the folder of the workbook part, so worksheets/sheet1.xml means
// xl/worksheets/sheet1.xml. The r:id in NewWorkbook refers to rId1 here, so the two must change
// together.
const char* const NewWorkbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
// A cell without an s attribute takes the first entry of cellXfs, so the single entry here formats
// whatever is written into a new workbook.
const char* const NewStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";
// The empty sheetData is needed: readSheetXml takes a sheet without one as damaged.
const char* const NewSheet =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheetData/></worksheet>";

// Stands in an XML comment at the place of the rows while readSheetXml prints a sheet without
// them; the printed text is cut there into head and tail.
const char* const RowsMarker = "norvexa-rows";

[[noreturn]] void fail(const QString& message) { throw WorkbookError(message); }

// Gives the part of a name after its namespace prefix: "x:row" and "row" both give "row". A file
// may choose its prefixes freely, so elements are compared by this part and not by the full name.
std::string_view localName(const char* name)
{
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The colon stays with the prefix ("x:row" gives "x:", "row" gives an empty text), so the result
// can be put straight in front of a name being written.
std::string prefixOf(const char* name)
{
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
}

// Looks at direct children only and gives the first element that matches. Without a match the
// result is a null node, on which pugixml's calls do nothing and give empty results, so callers
// can chain lookups and test once at the end.
pugi::xml_node child(pugi::xml_node parent, std::string_view local)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && localName(n.name()) == local)
            return n;
    return {};
}

// The relationship id of a <sheet> element, whatever prefix the document gives its namespace.
pugi::xml_attribute relIdAttribute(pugi::xml_node sheet)
{
    // The colon is asked for because the relationship id is always in a namespace of its own; an
    // unprefixed id would be some other attribute.
    for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute())
        if (std::string_view(a.name()).find(':') != std::string_view::npos && localName(a.name()) == "id")
            return a;
    return {};
}

// Keeps a reference only, so the string must outlive the printing.
struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Raw format adds no indentation or line breaks, so the content comes out as it was parsed and the
// text can be parsed again later, as is done with rows and cells.
std::string print(const pugi::xml_node& node)
{
    std::string out;
    StringWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

// pugixml's own declaration is switched off and XmlDecl put in front, so that the part has exactly
// one.
std::string printDocument(const pugi::xml_document& doc)
{
    std::string out;
    StringWriter writer(out);
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return XmlDecl + out;
}

// By default pugixml drops text made only of white space. The added option keeps it where it is an
// element's sole child, so a cell text of one blank survives while the blanks between elements
// still go.
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// A double quote matters only inside attribute values, which are written between double quotes
// here; in element text it stays. The bytes of a multi-byte UTF-8 character match no case and pass
// unchanged.
void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute)
                out += "&quot;";
            else
                out += ch;
            break;
        default: out += ch;
        }
    }
}

// The cast is needed because isxdigit takes no negative values, which bytes above 0x7F are where
// char is signed.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)); }

// The pattern is seven characters long: _x, four hex digits and _. The length is tested first, so
// that none of the indexes after it runs past the end.
bool isEscapeAt(std::string_view s, size_t i)
{
    return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3])
           && isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_';
}

// Characters XML cannot carry are written as _xHHHH_, as the format does; a literal "_xHHHH_"
// gets its underscore escaped so it reads back unchanged.
std::string encodeText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view s(utf8.constData(), size_t(utf8.size()));
    std::string plain;
    plain.reserve(s.size());
    char buf[8];
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Tab and line feed may stand in XML and stay; a carriage return becomes _x000D_. Of a
        // literal _x0041_ only the first underscore is escaped, giving _x005F_x0041_. decodeText
        // turns 5F back into the underscore, and the rest no longer matches the pattern.
        if ((c < 0x20 && c != '\t' && c != '\n') || isEscapeAt(s, i)) {
            std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
            plain += buf;
        } else {
            plain += char(c);
        }
    }
    // Markup characters are escaped in a second step; the _xHHHH_ forms contain none of them, so
    // the two steps do not disturb each other.
    std::string out;
    appendEscaped(out, plain, false);
    return out;
}

// Reverses the _xHHHH_ part of encodeText; the parser has already resolved the XML entities. The
// search for _x up front spares ordinary text the copying byte by byte.
QString decodeText(const char* raw)
{
    std::string_view s(raw);
    if (s.find("_x") == std::string_view::npos)
        return QString::fromUtf8(raw);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (isEscapeAt(s, i)) {
            const unsigned code = std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16);
            out += QString(QChar(char16_t(code))).toUtf8().toStdString();
            // Six characters are skipped here and the seventh by the loop, so the closing
            // underscore of one escape cannot begin another.
            i += 6;
        } else {
            out += s[i];
        }
    }
    return QString::fromStdString(out);
}

// Joins the pieces in document order: runs holding "Nor" and "mal" give "Normal". A null node
// gives an empty text.
QString textOf(pugi::xml_node node)
{
    // <si> and <is>: a plain <t>, or rich-text runs <r><t>; phonetic runs are not part of the text.
    QString text;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        const auto name = localName(n.name());
        if (name == "t")
            text += decodeText(n.text().get());
        else if (name == "r")
            text += decodeText(child(n, "t").text().get());
    }
    return text;
}

// Both count from 1; 0 only means that this half has not been read yet.
struct CellRef {
    int row = 0;
    int column = 0;
};

// Reads the letters as a base-26 number with digits 1 to 26, then the row: AB12 gives column 1 *
// 26 + 2 = 28 and row 12. Small letters count as capitals. The result is none when letters or
// digits are lacking, when anything follows the digits, for $ signs, and outside the sheet's
// limits.
std::optional<CellRef> parseCellRef(std::string_view s)
{
    CellRef ref;
    size_t i = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        ref.column = ref.column * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        // Tested at each letter, so a long run of letters ends here before the number can
        // overflow.
        if (ref.column > MaxColumns)
            return std::nullopt;
        ++i;
    }
    if (i == 0 || i == s.size())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), ref.row);
    if (ec != std::errc() || end != s.data() + s.size() || ref.row < 1 || ref.row > MaxRows)
        return std::nullopt;
    return ref;
}

// Runs before the sheet is loaded or changed, so a wrong address leaves everything as it was.
void checkCell(int row, int column)
{
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        fail(QStringLiteral("The cell (%1, %2) is outside the sheet (rows 1 to %3, columns 1 to %4).")
                 .arg(row)
                 .arg(column)
                 .arg(MaxRows)
                 .arg(MaxColumns));
}

// The reverse of parseCellRef: row 12 and column 28 give AB12.
std::string cellName(int row, int column)
{
    return WorkbookFile::columnName(column).toStdString() + std::to_string(row);
}

// Writes the shortest text that reads back as the same double, with a point as decimal separator
// whatever the locale. The 32 characters are more than the longest such text needs; infinity and
// NaN do not come here, as cellXml turns them into text.
void appendNumber(std::string& out, double value)
{
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? end : buf);
}

// The XML of one cell, or an empty string when the cell is to be left out.
std::string cellXml(const std::string& prefix, int row, int column, const std::string& styleAttr,
                    const QVariant& value, CellEntry entry)
{
    // The kind is settled first, from the value's type and for a typed entry also from its text;
    // only then is the XML written. An invalid value and an empty text both stay Empty.
    enum class Kind { Empty, Number, Text, Boolean } kind = Kind::Empty;
    double number = 0;
    QString text;
    switch (value.typeId()) {
    case QMetaType::UnknownType: break;
    case QMetaType::Bool: kind = Kind::Boolean; break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        number = value.toDouble();
        // A sheet's number has no form for infinity or NaN, so such a value is written as its
        // text.
        if (std::isfinite(number)) {
            kind = Kind::Number;
        } else {
            kind = Kind::Text;
            text = value.toString();
        }
        break;
    default:
        text = value.toString();
        if (text.isEmpty())
            break;
        kind = Kind::Text;
        // Only a typed text is tried as a number, in the form of the default locale: where the
        // comma is the decimal separator, 6554,3 becomes the number 6554.3. With any other entry
        // the text stays text, so 007 keeps its zeros.
        if (entry == CellEntry::Typed) {
            bool ok = false;
            const double typed = QLocale().toDouble(text.trimmed(), &ok);
            if (ok && std::isfinite(typed)) {
                kind = Kind::Number;
                number = typed;
            }
        }
    }
    // An empty value still makes a cell when there is a style to keep, so clearing a formatted
    // cell leaves its format. Without a style the empty result tells the caller to drop the cell.
    if (kind == Kind::Empty && styleAttr.empty())
        return {};
    std::string out = "<" + prefix + "c r=\"" + cellName(row, column) + "\"" + styleAttr;
    switch (kind) {
    case Kind::Empty: out += "/>"; return out;
    case Kind::Number:
        out += "><" + prefix + "v>";
        appendNumber(out, number);
        out += "</" + prefix + "v>";
        break;
    case Kind::Boolean: out += " t=\"b\"><" + prefix + "v>" + (value.toBool() ? "1" : "0") + "</" + prefix + "v>"; break;
    case Kind::Text: {
        // XML readers may trim or fold such white space unless xml:space says otherwise. Calling
        // front and back is allowed because a value of this kind has at least one character.
        const bool preserve = text.front().isSpace() || text.back().isSpace() || text.contains(QLatin1Char('\n'));
        out += " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t" + (preserve ? " xml:space=\"preserve\">" : ">")
               + encodeText(text) + "</" + prefix + "t></" + prefix + "is>";
        break;
    }
    }
    out += "</" + prefix + "c>";
    return out;
}

// A part's bytes as they go into the archive, already compressed by method (or stored): head
// (not owned) then tail, with the CRC and size of the uncompressed part.
struct CompressedPart {
    // Points to the output of a SheetStream or the bytes of a RawPart; either must stay unchanged
    // until the archive has been closed.
    const std::string* head = nullptr;
    std::string tail;
    uLong crc = 0;
    zip_uint64_t size = 0;
    zip_int32_t method = ZIP_CM_DEFLATE;
    std::shared_ptr<const void> keep; // what head points into, when the source does not hold it
};

// The compressed form of a sheet part, kept between saves: the rows that no longer change are
// compressed once, and each save finishes a copy of the stream with the last rows.
class SheetStream {
public:
    ~SheetStream() { reset(); }
    // Goes back to the state before start, whether the stream was live or not. shrink_to_fit is
    // there because clear alone would keep the memory of a large sheet.
    void reset()
    {
        if (m_live)
            deflateEnd(&m_z);
        m_live = false;
        m_out.clear();
        m_out.shrink_to_fit();
        m_crc = crc32(0, nullptr, 0);
        m_size = 0;
    }
    bool live() const { return m_live; }
    void start(const std::string& head)
    {
        reset();
        // Negative window bits give a raw deflate stream without zlib's header and checksum, which
        // is what a zip entry holds; its CRC is counted separately. Level 1 is zlib's fastest
        // compression.
        if (deflateInit2(&m_z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            fail(QStringLiteral("Out of memory while compressing a sheet."));
        m_live = true;
        feed(head);
    }
    void feed(const std::string& data)
    {
        // CRC and size belong to the uncompressed bytes and have to keep step with what the stream
        // has taken. When compressing throws they no longer do, which is why the caller then marks
        // the stream as failed.
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(data.data()), data.size());
        m_size += data.size();
        deflateInto(m_z, m_out, data, Z_NO_FLUSH);
    }

    // The finished stream: the bytes so far and the rest, with the CRC and size of the whole.
    // The bytes so far stay the stream's: it must outlive the result.
    CompressedPart finish(const std::vector<const std::string*>& rest)
    {
        // The copy carries the compressor's window and pending bits, so it can be ended with
        // Z_FINISH while the original stays open for the rows of the next save.
        z_stream copy;
        if (deflateCopy(&copy, &m_z) != Z_OK)
            fail(QStringLiteral("Out of memory while compressing a sheet."));
        CompressedPart f;
        f.head = &m_out;
        uLong tailCrc = crc32(0, nullptr, 0);
        z_off_t tailSize = 0;
        try {
            for (const std::string* s : rest) {
                tailCrc = crc32_z(tailCrc, reinterpret_cast<const Bytef*>(s->data()), s->size());
                tailSize += z_off_t(s->size());
                deflateInto(copy, f.tail, *s, Z_NO_FLUSH);
            }
            deflateInto(copy, f.tail, std::string(), Z_FINISH);
        } catch (...) {
            // The copy has allocations of its own, which have to be freed on this path too; the
            // original stream is unaffected.
            deflateEnd(&copy);
            throw;
        }
        deflateEnd(&copy);
        // Joins the checksums without reading the earlier rows again: the CRC of the whole follows
        // from the CRC of each piece and the length of the second.
        f.crc = crc32_combine(m_crc, tailCrc, tailSize);
        f.size = m_size + zip_uint64_t(tailSize);
        return f;
    }

private:
    // Appends the output for data to sink, enlarging it by an estimate and cutting it back to what
    // deflate wrote. For 10000 bytes of data the room is 65536, since 10000 / 2 + 4096 is less;
    // above 122880 bytes half the data plus 4096 is the larger.
    static void deflateInto(z_stream& z, std::string& sink, const std::string& data, int flush)
    {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = uInt(data.size());
        for (;;) {
            const size_t used = sink.size();
            const size_t room = std::max<size_t>(data.size() / 2 + 4096, 65536);
            sink.resize(used + room);
            z.next_out = reinterpret_cast<Bytef*>(sink.data() + used);
            z.avail_out = uInt(room);
            const int rc = deflate(&z, flush);
            sink.resize(used + room - z.avail_out);
            // Without a flush the work is done once the input is used up and room is left in the
            // output; a full output may mean that more is waiting, so the loop goes round again.
            // With Z_FINISH only Z_STREAM_END ends it.
            if (rc == Z_STREAM_END || (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out != 0))
                return;
            // Z_BUF_ERROR says only that a call could make no progress, as may happen after output
            // that exactly filled the room, and the loop can go on.
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                fail(QStringLiteral("A sheet could not be compressed."));
        }
    }

    // zlib's state points back to this structure, so a live stream must not be copied or moved as
    // plain memory; deflateCopy is the way to branch it.
    z_stream m_z{};
    bool m_live = false;
    std::string m_out;
    uLong m_crc = 0;
    zip_uint64_t m_size = 0;
};

// Serves a compressed part to libzip as data that is already compressed, so it is stored as it
// is instead of being compressed again.
struct FinishedState {
    CompressedPart f;
    // The position in head and tail taken as one run of bytes; each open sets it back to 0.
    zip_uint64_t pos;
};

// The callback through which libzip reads the part, one command for each call. The part can only
// be read from start to end: the commands named for ZIP_SOURCE_SUPPORTS include no seek.
// ZIP_SOURCE_FREE is the last one and deletes the state.
zip_int64_t finishedSource(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<FinishedState*>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: s->pos = 0; return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t headSize = s->f.head->size();
        const zip_uint64_t total = headSize + s->f.tail.size();
        zip_uint64_t done = 0;
        auto* out = static_cast<char*>(data);
        // One read may cross from head to tail. With 100 bytes of head, 20 of tail and a buffer of
        // 64, the first call copies 64, the second 36 and then 20, and the third returns 0, which
        // means the end.
        while (done < len && s->pos < total) {
            const bool inHead = s->pos < headSize;
            const char* from = inHead ? s->f.head->data() + s->pos : s->f.tail.data() + (s->pos - headSize);
            const zip_uint64_t avail = inHead ? headSize - s->pos : total - s->pos;
            const zip_uint64_t n = std::min(len - done, avail);
            std::memcpy(out + done, from, n);
            done += n;
            s->pos += n;
        }
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // Stating the method together with both sizes and the CRC tells libzip that the bytes are
        // compressed already. The size and CRC must therefore be those of the uncompressed part,
        // as the archive's directory takes them from here.
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        st->size = s->f.size;
        st->comp_size = s->f.head->size() + s->f.tail.size();
        st->crc = zip_uint32_t(s->f.crc);
        st->comp_method = s->f.method;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: delete s; return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

// Once the source exists, libzip owns the state and deletes it through ZIP_SOURCE_FREE. Only when
// no source was made does the state have to be deleted here.
zip_source_t* makeFinishedSource(zip_t* za, CompressedPart f)
{
    auto* state = new FinishedState{std::move(f), 0};
    zip_source_t* src = zip_source_function(za, finishedSource, state);
    if (!src)
        delete state;
    return src;
}

// For a failed zip_open, which gives a code but no archive that could be asked for its message.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Part names in relationships are relative to the folder of the part that holds them.
std::string resolveTarget(const std::string& baseFolder, const std::string& target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    // Empty segments and "." are dropped, and ".." takes back one folder: "xl/" with
    // "../docProps/app.xml" gives "docProps/app.xml". A ".." at the root has nothing to take back
    // and is ignored.
    std::vector<std::string> parts;
    std::string path = baseFolder + target;
    size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash the end of the path closes the last segment; start then lies
        // behind the end and the loop stops.
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string seg = path.substr(start, slash - start);
        if (seg == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// The slash stays ("xl/workbook.xml" gives "xl/"), so a relative target can be appended directly.
// A part at the root gives an empty text.
std::string folderOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels", the place where the
// package format keeps the relationships of a part.
std::string relsPartOf(const std::string& part)
{
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    return folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

// What the saves of a sheet keep between them: its stream, fed only by the save running.
struct SheetSaveState {
    SheetStream stream;
    // The stream lost rows to a failed compression: the next save begins it again.
    std::atomic<bool> failed{false};
};

using SharedText = std::shared_ptr<const std::string>;

// A part of the source package copied as it is stored there.
struct RawPart {
    // Still compressed by method, whereas crc and size describe the uncompressed part; all of them
    // come from the source archive.
    std::string bytes;
    uLong crc = 0;
    zip_uint64_t size = 0;
    zip_int32_t method = ZIP_CM_STORE;
};

} // namespace

// Everything one save writes, copied from the workbook on its own thread: the parts in order,
// each held whole, as stored in the file read, or as a sheet's stream with what to feed it.
struct WorkbookSaveJob {
    // A part takes one of three forms, which write tests in this order: a sheet with head, frozen,
    // rest and tail; raw bytes; or a buffer. head is used only when the stream begins.
    struct Entry {
        std::string name;
        SharedText buffer;
        std::shared_ptr<const RawPart> raw;
        std::shared_ptr<SheetSaveState> sheet;
        bool restart = false; // the stream begins again with head
        std::string head;
        std::vector<SharedText> frozen; // rows fed into the stream for good
        std::vector<SharedText> rest;   // rows after them, compressed again by every save
        std::string tail;
    };
    QString path;
    std::vector<Entry> entries;
    // The number of saveInBackground calls this job answers; it stays 0 for a save written
    // directly.
    int requests = 0;

    // An older job that did not start yet is taken into this one: what it had for a stream
    // comes first.
    void takeIn(WorkbookSaveJob& older)
    {
        // An entry that restarts its stream already holds the sheet's rows from the first on, so
        // older rows would come twice and are left out. Otherwise the older ones go in front: rows
        // 1 to 8 waiting and 9 to 12 new become 1 to 12, begun with the older entry's head and
        // restart flag.
        for (Entry& e : entries) {
            if (!e.sheet || e.restart)
                continue;
            for (Entry& o : older.entries) {
                if (o.sheet != e.sheet)
                    continue;
                o.frozen.insert(o.frozen.end(), e.frozen.begin(), e.frozen.end());
                e.frozen = std::move(o.frozen);
                e.restart = o.restart;
                e.head = std::move(o.head);
                break;
            }
        }
        requests += older.requests;
    }

    // Writes the archive; any thread. The streams are fed first, so a failed write leaves them
    // whole for the next save.
    void write() const
    {
        for (const Entry& e : entries) {
            if (!e.sheet)
                continue;
            SheetSaveState& state = *e.sheet;
            if (e.restart) {
                state.failed = false;
                state.stream.reset();
            } else if (state.failed) {
                // This job was taken before the stream failed and holds only the rows after the
                // lost ones, so going on would leave a gap in the sheet. The next snapshot sees
                // the flag and hands over all rows again.
                fail(QStringLiteral("A sheet could not be compressed."));
            }
            try {
                // The stream is not live on its first use and after the reset above; in both cases
                // it needs the head before any row.
                if (!state.stream.live())
                    state.stream.start(e.head);
                for (const SharedText& row : e.frozen)
                    state.stream.feed(*row);
            } catch (...) {
                // Some of the rows may have gone in and others not, and a stream cannot take rows
                // back, so it is given up until a job restarts it.
                state.failed = true;
                throw;
            }
        }
        const auto cannotWrite = [&](const QString& reason) {
            return WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": %2.").arg(path, reason));
        };
        if (const QString refusal = FileWriteRefusal(path); !refusal.isEmpty())
            throw cannotWrite(refusal);
        int code = 0;
        const QByteArray encoded = QFile::encodeName(path);
        // libzip writes a temporary file beside the target and renames it over the target when
        // complete: an interrupted save leaves the previous file.
        zip_t* za = zip_open(encoded.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!za)
            throw cannotWrite(zipErrorText(code));
        // From here on the archive has to be either closed or discarded. libzip reads the contents
        // of the sources in zip_close, so the job's texts and streams must stay as they are until
        // that returns.
        try {
            for (const Entry& e : entries) {
                zip_source_t* src = nullptr;
                if (e.sheet) {
                    std::vector<const std::string*> rest;
                    rest.reserve(e.rest.size() + 1);
                    for (const SharedText& row : e.rest)
                        rest.push_back(row.get());
                    rest.push_back(&e.tail);
                    // finish reads the rows of rest at once, so the list of pointers may go out of
                    // scope; the stream's own earlier output is only pointed to.
                    src = makeFinishedSource(za, e.sheet->stream.finish(rest));
                } else if (e.raw) {
                    CompressedPart part;
                    part.head = &e.raw->bytes;
                    part.crc = e.raw->crc;
                    part.size = e.raw->size;
                    part.method = e.raw->method;
                    part.keep = e.raw;
                    src = makeFinishedSource(za, std::move(part));
                } else {
                    // The 0 at the end leaves the buffer with its owner, as libzip must not free a
                    // text that the job shares with others.
                    src = zip_source_buffer(za, e.buffer->data(), e.buffer->size(), 0);
                }
                if (!src)
                    throw cannotWrite(QString::fromUtf8(zip_strerror(za)));
                if (zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
                    // libzip takes over a source only when zip_file_add succeeds; after a failure
                    // it still belongs to the caller.
                    zip_source_free(src);
                    throw cannotWrite(QString::fromUtf8(zip_strerror(za)));
                }
            }
            if (zip_close(za) != 0)
                throw cannotWrite(QString::fromUtf8(zip_strerror(za)));
        } catch (...) {
            // Neither an exception before zip_close nor a failed zip_close frees the archive.
            // Discarding frees it and leaves the target file as it was.
            zip_discard(za);
            throw;
        }
    }
};

namespace {

// Paths with a save writing or due: a workbook opened under such a path waits for them.
struct PathsSaving {
    std::mutex mutex;
    std::condition_variable ended;
    // Covers the background saves of all workbooks. A path with no save has no entry, and the
    // absence of an entry is what waitForSavesOf waits for.
    std::map<QString, int> count;
};

PathsSaving& pathsSaving()
{
    static PathsSaving paths;
    return paths;
}

// Called once for a job that becomes due. A job that takes in a waiting one inherits its count, so
// one write running and one due make 2 however many saves were asked for.
void pathSaveBegins(const QString& path)
{
    PathsSaving& p = pathsSaving();
    const std::lock_guard lock(p.mutex);
    ++p.count[path];
}

// Called when the writing has ended, with or without success. The waiters are notified after the
// lock is released, so that they do not wake only to block on it.
void pathSaveEnds(const QString& path)
{
    PathsSaving& p = pathsSaving();
    {
        const std::lock_guard lock(p.mutex);
        if (--p.count[path] <= 0)
            p.count.erase(path);
    }
    p.ended.notify_all();
}

// The wakes of saving threads held back for a hand-over. Waking a sleeping thread costs the
// waker (on a virtual machine an exit to the host, milliseconds now and then), so the saves a
// logging tick asks for wake their threads when the tick's records are handed over, each thread
// once however often its workbook was saved meanwhile, instead of at each request.
struct SaverWakes {
    std::mutex mutex;
    bool gathering = false;
    // Only requests made on the thread that gathers wait; others wake at once.
    std::thread::id gatherer;
    // The saving threads owed a wake, by the condition they wait on.
    std::vector<std::condition_variable*> owed;
    // Atomic because ask counts a wake without holding the mutex and saverWakes reads the number
    // without it.
    std::atomic<int> wakes{0};

    // The thread waiting on changed is woken now, or at the hand-over while this thread gathers.
    void ask(std::condition_variable& changed)
    {
        {
            const std::lock_guard lock(mutex);
            // Only a sleeping thread is held up by this. One that is still writing looks for a due
            // save before it sleeps and then takes it without a wake.
            if (gathering && std::this_thread::get_id() == gatherer) {
                if (std::find(owed.begin(), owed.end(), &changed) == owed.end())
                    owed.push_back(&changed);
                return;
            }
        }
        wake(changed);
    }

    void wake(std::condition_variable& changed)
    {
        ++wakes;
        changed.notify_all();
    }

    // A wait for the saves of one workbook: its thread is woken first if it is owed a wake. The
    // lock keeps the saver alive while it is woken (a saver leaves the list before it goes).
    void handOver(std::condition_variable& changed)
    {
        const std::lock_guard lock(mutex);
        const auto it = std::find(owed.begin(), owed.end(), &changed);
        if (it == owed.end())
            return;
        owed.erase(it);
        wake(changed);
    }

    // The lock is held for the whole round: a saver that is being destroyed meanwhile waits for it
    // in handOver, so its condition still exists when it is notified here.
    void handOverAll()
    {
        const std::lock_guard lock(mutex);
        for (std::condition_variable* changed : owed)
            wake(*changed);
        owed.clear();
    }

    // One thread gathers at a time. A second call passes the role to its caller, and requests from
    // the earlier thread wake at once again.
    void gather()
    {
        const std::lock_guard lock(mutex);
        gathering = true;
        gatherer = std::this_thread::get_id();
    }

    // The flag goes down before the list is emptied, so that no wake can join the list afterwards
    // and be left there.
    void endGathering()
    {
        {
            const std::lock_guard lock(mutex);
            gathering = false;
        }
        handOverAll();
    }
};

SaverWakes& theSaverWakes()
{
    // Never destroyed: a workbook that outlives the others at exit still finds it.
    static SaverWakes* const wakes = new SaverWakes;
    return *wakes;
}

} // namespace

// The saving thread of a workbook and the saves between it and the workbook's thread.
struct WorkbookFile::Saver {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<WorkbookSaveJob> due; // waits for the save running
    // True from the moment a job is taken until its outcome stands in ended. The mutex guards it
    // together with due, quit and ended.
    bool running = false;
    bool quit = false;
    std::deque<WorkbookSaveOutcome> ended; // not yet reported
    std::function<void(const WorkbookSaveOutcome&)> report;
    // Counts the requests that failed since the last good save. Like report it is used on the
    // workbook's thread only, so it needs no lock.
    int unsaved = 0;
    // Lives on the workbook's thread: the reports are queued to it.
    QObject context;
    // Started by the first background save and joined in the destructor's body, while the members
    // it uses still exist.
    std::thread thread;

    ~Saver()
    {
        // A save still held back is handed over: the thread writes it before it ends.
        theSaverWakes().handOver(changed);
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
        // The thread writes a due save before it obeys quit, so this can take as long as that save
        // does.
        if (thread.joinable())
            thread.join();
    }

    // Does nothing while the thread exists. The same thread then serves the workbook object across
    // closing and opening other files.
    void start()
    {
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
    }

    // The job leaves due and running is set under one lock, so wait cannot find both unset in
    // between. The mutex is open while the file is written, so the workbook's thread can put up
    // the next job meanwhile. Several conditions share changed, hence notify_all throughout.
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return quit || due; });
            if (!due)
                return;
            WorkbookSaveJob job = std::move(*due);
            due.reset();
            running = true;
            lock.unlock();
            WorkbookSaveOutcome outcome;
            outcome.Path = job.path;
            outcome.Requests = job.requests;
            QElapsedTimer timer;
            // The time starts before a place for writing is taken, so it includes the wait for
            // other workbooks' saves.
            timer.start();
            try {
                savesWriting().acquire();
                const auto release = qScopeGuard([] { savesWriting().release(); });
                job.write();
                outcome.Saved = true;
            } catch (const WorkbookError& e) {
                outcome.Error = e.message();
            } catch (const std::exception& e) {
                outcome.Error = QStringLiteral("Cannot write the workbook \"%1\": %2.").arg(job.path, QString::fromLocal8Bit(e.what()));
            }
            outcome.Nanoseconds = timer.nsecsElapsed();
            // Done after a failure as well, or opening a workbook under this path would wait for
            // ever.
            pathSaveEnds(job.path);
            // Lets go of the texts and buffers while the mutex is open, instead of holding them
            // until the next save comes.
            job = WorkbookSaveJob();
            lock.lock();
            running = false;
            // Goes in under the same lock that clears running, so whoever returns from wait finds
            // the outcome when it calls deliver.
            ended.push_back(std::move(outcome));
            changed.notify_all();
            // Runs on the thread context lives on, once its event loop gets there. If deliver was
            // called directly before that, the queued call finds nothing left to tell. Calls still
            // queued when context is destroyed are dropped with it.
            QMetaObject::invokeMethod(&context, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }

    void wait()
    {
        // A save held back for the hand-over is never waited for unwoken.
        theSaverWakes().handOver(changed);
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !running && !due; });
    }

    // The outcomes are taken out under the lock but told without it, so a report may itself ask
    // for another save.
    void deliver()
    {
        std::deque<WorkbookSaveOutcome> outcomes;
        {
            const std::lock_guard lock(mutex);
            outcomes.swap(ended);
        }
        for (const WorkbookSaveOutcome& outcome : outcomes)
            told(outcome);
    }

    void told(const WorkbookSaveOutcome& outcome)
    {
        // Each save writes the whole workbook, so a success makes up for the failures before it:
        // failed outcomes of 2 and 3 requests give 5, and the next good one gives 0.
        unsaved = outcome.Saved ? 0 : unsaved + outcome.Requests;
        if (report)
            report(outcome);
    }
};

WorkbookError::WorkbookError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// ---------------------------------------------------------------------------------------------

// A row of a sheet's data: its XML, never changed once made (saves and the workbooks opened from
// one image share it).
struct WorkbookSheetRow {
    SharedText xml;
    // True also for cells that hold nothing but a format. False for a row that is kept only for
    // attributes of its own, such as its height.
    bool hasCells = false;
};

// A worksheet read: the XML before and after its rows, and the rows.
struct WorkbookSheetImage {
    std::string prefix; // namespace prefix of the sheet's elements ("" or "x:")
    std::string head, tail;
    // Keyed by row number, so that going through the map gives the rows in the rising order a
    // sheet must have.
    std::map<int, WorkbookSheetRow> rows;
};

struct WorkbookSheet::Data {
    using Row = WorkbookSheetRow;
    // A handle into the package's workbook document, which also holds the sheet's name. It must
    // not be used once that document is gone.
    pugi::xml_node entry; // the <sheet> element in the workbook part
    std::string part;
    // The sheet as the image the workbook was opened from read it (none: read from the package).
    std::shared_ptr<const WorkbookSheetImage> image;
    // Set once prefix, head, tail and rows are filled. From then on a save writes the sheet from
    // these, while an unloaded sheet is copied from its part unread.
    bool loaded = false;
    std::string prefix; // namespace prefix of the sheet's elements ("" or "x:")
    std::string head, tail;
    std::map<int, Row> rows;
    // The saves' stream of this sheet, the rows handed to it for good, and whether it must
    // begin again because one of them changed.
    std::shared_ptr<SheetSaveState> save;
    // The highest row number handed over. Rows above it go into the stream or into the rest of the
    // next save and may change freely until then.
    int handedThrough = 0;
    bool restart = true;

    // Compares the number, whether or not the row existed. With rows handed through 8, a new row 5
    // would have to stand before row 6, and only a stream begun again can place it there.
    void changedRow(int row)
    {
        if (row <= handedThrough)
            restart = true;
    }
};

struct WorkbookFile::Package {
    struct Part {
        std::string name;
        zip_int64_t sourceIndex = -1; // -1: held in data
        std::string data;
        // What saves take of the part, made once.
        SharedText shared = {};
        std::shared_ptr<const RawPart> raw = {};
        // A part of an image: its bytes inflated, or why they or its stored bytes could not
        // be read (told when a workbook needs them, as a part of the file would be).
        SharedText inflated = {};
        std::optional<QString> readError = {}, rawError = {};
    };
    // Empty for a new workbook and for one made from a template, which save and saveInBackground
    // refuse until saveAs has named it.
    QString fileName;
    zip_t* source = nullptr;
    std::vector<Part> parts;
    pugi::xml_document contentTypes, workbook, workbookRels;
    std::string workbookPart, workbookRelsPart;
    // Null until strings has read the part; shared by the workbooks opened from one image.
    std::shared_ptr<const std::vector<QString>> sharedStrings;

    // Discarding closes the source archive without writing to it.
    ~Package()
    {
        if (source)
            zip_discard(source);
    }

    // The pointer is valid only until a part is added or removed. Names are compared exactly, case
    // included.
    Part* find(const std::string& name)
    {
        for (auto& p : parts)
            if (p.name == name)
                return &p;
        return nullptr;
    }

    void remove(const std::string& name)
    {
        std::erase_if(parts, [&](const Part& p) { return p.name == name; });
    }

    // Gives the part's uncompressed bytes from wherever they are: inflated earlier, held in data,
    // or still in the file. The noted bytes and the noted error are tested first because after
    // letGoOfSource the index is -1 although data is empty.
    std::string read(const std::string& name)
    {
        Part* p = find(name);
        if (!p)
            fail(QStringLiteral("The workbook is damaged: the part %1 is missing.").arg(QString::fromStdString(name)));
        if (p->inflated)
            return *p->inflated;
        if (p->readError)
            fail(*p->readError);
        if (p->sourceIndex < 0)
            return p->data;
        zip_stat_t st;
        if (zip_stat_index(source, zip_uint64_t(p->sourceIndex), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("The workbook is damaged: %1 cannot be read.").arg(QString::fromStdString(name)));
        const bool bomb = st.size > RatioCheckedFrom && (st.valid & ZIP_STAT_COMP_SIZE)
                          && st.size / MaxInflationRatio > st.comp_size;
        if (st.size > MaxPartSize || bomb)
            fail(QStringLiteral("The workbook is damaged: %1 is too large.").arg(QString::fromStdString(name)));
        zip_file_t* f = zip_fopen_index(source, zip_uint64_t(p->sourceIndex), 0);
        if (!f)
            fail(QStringLiteral("The workbook is damaged: %1 cannot be read (%2).")
                     .arg(QString::fromStdString(name), QString::fromUtf8(zip_strerror(source))));
        std::string data(st.size, '\0');
        zip_int64_t got = 0;
        while (zip_uint64_t(got) < st.size) {
            const zip_int64_t n = zip_fread(f, data.data() + got, st.size - zip_uint64_t(got));
            if (n <= 0)
                break;
            got += n;
        }
        // Asking for one byte more must give 0. It shows that the part ends where the directory
        // says, and it brings libzip to the end of the data, where it compares the CRC.
        char probe;
        const bool complete = zip_uint64_t(got) == st.size && zip_fread(f, &probe, 1) == 0;
        // Taken before zip_fclose, which frees the handle that owns the text.
        const QString reason = QString::fromUtf8(zip_file_strerror(f));
        zip_fclose(f);
        if (!complete)
            fail(QStringLiteral("The workbook is damaged: %1 cannot be read (%2).")
                     .arg(QString::fromStdString(name), reason));
        return data;
    }

    // The part's bytes as the file read stores them, for saves to copy without inflating.
    std::shared_ptr<const RawPart> rawOf(Part& p)
    {
        // The bytes are read for the first save that needs them and shared by those after it.
        if (p.raw)
            return p.raw;
        if (p.rawError)
            fail(*p.rawError);
        const auto damaged = [&] {
            return WorkbookError(QStringLiteral("The workbook is damaged: %1 cannot be read.").arg(QString::fromStdString(p.name)));
        };
        zip_stat_t st;
        // All four values are needed to put the part into another archive without inflating it, so
        // a part that lacks one is treated as damaged.
        if (zip_stat_index(source, zip_uint64_t(p.sourceIndex), 0, &st) != 0
            || (st.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD))
                   != (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD))
            throw damaged();
        // Only the stored size is limited here, since these bytes are copied in compressed form
        // and are not inflated.
        if (st.comp_size > MaxPartSize)
            fail(QStringLiteral("The workbook is damaged: %1 is too large.").arg(QString::fromStdString(p.name)));
        auto raw = std::make_shared<RawPart>();
        raw->crc = st.crc;
        raw->size = st.size;
        raw->method = st.comp_method;
        raw->bytes.resize(st.comp_size);
        zip_file_t* f = zip_fopen_index(source, zip_uint64_t(p.sourceIndex), ZIP_FL_COMPRESSED);
        if (!f)
            throw damaged();
        zip_uint64_t got = 0;
        while (got < st.comp_size) {
            const zip_int64_t n = zip_fread(f, raw->bytes.data() + got, st.comp_size - got);
            if (n <= 0)
                break;
            got += zip_uint64_t(n);
        }
        zip_fclose(f);
        if (got != st.comp_size)
            throw damaged();
        p.raw = std::move(raw);
        return p.raw;
    }

    // Reads every part still in the file but those of skip (inflated, and as stored for saves)
    // and closes the file; a part that cannot be read fails what needs it, as the file's would.
    void letGoOfSource(const std::vector<std::string>& skip)
    {
        // The source must be open on entry. Both forms of a part are read, since read needs the
        // inflated bytes and saves need the stored ones. One form can fail without the other, so
        // each keeps an error of its own.
        for (Part& part : parts) {
            if (part.sourceIndex < 0 || std::find(skip.begin(), skip.end(), part.name) != skip.end())
                continue;
            try {
                part.inflated = std::make_shared<const std::string>(read(part.name));
            } catch (const WorkbookError& e) {
                part.readError = e.message();
            }
            try {
                rawOf(part);
            } catch (const WorkbookError& e) {
                part.rawError = e.message();
            }
        }
        // Comes after the loop because read and rawOf go by the index. It includes the skipped
        // parts, which must not point into a closed archive.
        for (Part& part : parts)
            part.sourceIndex = -1;
        zip_discard(source);
        source = nullptr;
    }

    // A text without a root element is refused as well, so callers can go on from document_element
    // without testing it.
    void parse(pugi::xml_document& doc, const std::string& name)
    {
        const std::string xml = read(name);
        if (!doc.load_buffer(xml.data(), xml.size(), ParseOptions) || !doc.document_element())
            fail(QStringLiteral("The workbook is damaged: %1 is not well-formed.").arg(QString::fromStdString(name)));
    }

    // The first relationship of the type counts. Without one the result is empty, which callers
    // take as the part not being there.
    std::string relTarget(const std::string& type) const
    {
        for (pugi::xml_node r : workbookRels.document_element().children())
            if (std::string_view(r.attribute("Type").value()) == type)
                return resolveTarget(folderOf(workbookPart), r.attribute("Target").value());
        return {};
    }

    // Read when a shared text is first needed; a workbook without such a part gets an empty list.
    // Cells name the texts by position from 0, so an si element without text still takes its
    // place. When parsing throws, nothing is kept and the next call raises the error again.
    const std::vector<QString>& strings()
    {
        if (!sharedStrings) {
            std::vector<QString> list;
            const std::string part =
                relTarget("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
            if (!part.empty() && find(part)) {
                pugi::xml_document doc;
                parse(doc, part);
                for (pugi::xml_node si : doc.document_element().children())
                    if (localName(si.name()) == "si")
                        list.push_back(textOf(si));
            }
            sharedStrings = std::make_shared<const std::vector<QString>>(std::move(list));
        }
        return *sharedStrings;
    }

    pugi::xml_node sheetsNode() const { return child(workbook.document_element(), "sheets"); }
};

// ---------------------------------------------------------------------------------------------

WorkbookSheet::WorkbookSheet(WorkbookFile* book, std::unique_ptr<Data> data)
    : m_book(book), m_data(std::move(data))
{
}

WorkbookSheet::~WorkbookSheet() = default;

QString WorkbookSheet::name() const { return QString::fromUtf8(m_data->entry.attribute("name").value()); }

// This sheet is left out of the search for equal names, so a change of only upper and lower case
// in its own name is allowed.
void WorkbookSheet::rename(const QString& name)
{
    m_book->checkSheetName(name, this);
    m_data->entry.attribute("name").set_value(name.toUtf8().constData());
}

// Counts from the first to the last row with cells, gaps included: cells in rows 3 and 10 give 8.
// A sheet without any cells gives 1. Rows kept only for their attributes do not count at either
// end.
int WorkbookSheet::usedRowCount() const
{
    m_book->loadSheet(const_cast<WorkbookSheet&>(*this));
    int first = 0, last = 0;
    for (const auto& [r, row] : m_data->rows)
        if (row.hasCells) {
            first = r;
            break;
        }
    for (auto it = m_data->rows.rbegin(); it != m_data->rows.rend(); ++it)
        if (it->second.hasCells) {
            last = it->first;
            break;
        }
    return first == 0 ? 1 : last - first + 1;
}

// Rows are held as text, so each call parses the row again and searches it from the left. An
// absent cell gives an invalid QVariant, as does one that has a format but no value.
QVariant WorkbookSheet::cell(int row, int column) const
{
    checkCell(row, column);
    m_book->loadSheet(const_cast<WorkbookSheet&>(*this));
    const auto it = m_data->rows.find(row);
    if (it == m_data->rows.end() || !it->second.hasCells)
        return {};
    pugi::xml_document doc;
    doc.load_buffer(it->second.xml->data(), it->second.xml->size(), ParseOptions);
    const std::string ref = cellName(row, column);
    for (pugi::xml_node c : doc.document_element().children()) {
        // Comparing references is enough because readSheetXml has written one into each cell that
        // came without.
        if (localName(c.name()) != "c" || ref != c.attribute("r").value())
            continue;
        const std::string_view type = c.attribute("t").value();
        const pugi::xml_node v = child(c, "v");
        if (type == "inlineStr")
            return textOf(child(c, "is"));
        if (!v)
            return {};
        if (type == "s") {
            const auto& strings = m_book->package().strings();
            // An empty v element yields the largest number, which then fails the range test like
            // any index beyond the list.
            const size_t index = v.text().as_ullong(~0ull);
            if (index >= strings.size())
                fail(QStringLiteral("The workbook is damaged: the cell %1 of sheet %2 names a missing text.")
                         .arg(QString::fromStdString(ref), name()));
            return strings[index];
        }
        if (type == "b")
            return std::string_view(v.text().get()) == "1";
        if (type == "str" || type == "e")
            return decodeText(v.text().get());
        const std::string_view text = v.text().get();
        double number = 0;
        // A value that is not a number from end to end comes back as its text: 12abc gives "12abc"
        // and not 12.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size())
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        return number;
    }
    return {};
}

// Takes the same way as a range one cell wide. The row gets a new text, so a save under way and an
// image that share the old one keep what they had.
void WorkbookSheet::setCell(int row, int column, const QVariant& value, CellEntry entry)
{
    checkCell(row, column);
    m_book->loadSheet(*this);
    WorkbookFile::putCells(*m_data, row, column, QVariantList{value}, 1, entry);
}

// The width comes from the references and not from the list: A5 to C5 with two values fills A5 and
// B5 and empties C5, while values beyond the width are not used. Both references are checked
// before the sheet is touched.
void WorkbookSheet::setRange(const QString& first, const QString& last, const QVariantList& values, CellEntry entry)
{
    const auto from = parseCellRef(first.toStdString());
    const auto to = parseCellRef(last.toStdString());
    if (!from || !to)
        fail(QStringLiteral("The range %1:%2 is not a range of this sheet.").arg(first, last));
    if (from->row != to->row || to->column < from->column)
        fail(QStringLiteral("The range %1:%2 is not part of one row.").arg(first, last));
    m_book->loadSheet(*this);
    WorkbookFile::putCells(*m_data, from->row, from->column, values, to->column - from->column + 1, entry);
}

// ---------------------------------------------------------------------------------------------

WorkbookFile::WorkbookFile() = default;

WorkbookFile::~WorkbookFile()
{
    try {
        close();
    } catch (...) {
        // A destructor has no one to tell; close() has already reported the last try.
    }
}

// Throws when nothing is open, so some callers use it just as that test and ignore the result.
WorkbookFile::Package& WorkbookFile::package() const
{
    if (!m_package)
        fail(QStringLiteral("No workbook is open."));
    return *m_package;
}

bool WorkbookFile::isOpen() const { return m_package != nullptr; }

QString WorkbookFile::fileName() const { return m_package ? m_package->fileName : QString(); }

// Waits for the saves first, then tries once more what they could not write, and only then drops
// the contents. The sheets go before the package because their entries point into its document.
// References to sheets are invalid afterwards. Without an open workbook nothing is left to do.
void WorkbookFile::close()
{
    if (m_saver && m_package) {
        waitForSaves();
        // What the saves could not write has one more try before it goes.
        if (m_saver->unsaved > 0 && !m_package->fileName.isEmpty()) {
            // write tells a failure only by throwing, so the outcome is put together here and
            // reported in the same way as that of a background save.
            WorkbookSaveOutcome outcome;
            outcome.Path = m_package->fileName;
            outcome.Requests = m_saver->unsaved;
            try {
                write(m_package->fileName);
                outcome.Saved = true;
            } catch (const WorkbookError& e) {
                outcome.Error = e.message();
            }
            m_saver->told(outcome);
        }
        // Cleared even after a failed last try, so that the count does not pass to the next
        // workbook opened in this object.
        m_saver->unsaved = 0;
    }
    m_sheets.clear();
    m_package.reset();
}

// Builds the parts in memory and reads them with readStructure, so a new workbook goes the same
// way as an opened one. It has no file name until saveAs gives it one.
void WorkbookFile::createNew()
{
    close();
    auto pkg = std::make_unique<Package>();
    const std::pair<const char*, const char*> parts[] = {
        {"[Content_Types].xml", NewContentTypes}, {"_rels/.rels", NewRootRels},
        {"xl/workbook.xml", NewWorkbook},         {"xl/_rels/workbook.xml.rels", NewWorkbookRels},
        {"xl/styles.xml", NewStyles},             {"xl/worksheets/sheet1.xml", NewSheet},
    };
    for (const auto& [name, xml] : parts)
        pkg->parts.push_back({name, -1, std::string(XmlDecl) + xml});
    m_package = std::move(pkg);
    readStructure();
}

// Background saves to this path, from whichever workbook, are waited for, so that the file read is
// their result. After any failure the object is left closed, the workbook it held before included.
void WorkbookFile::open(const QString& path)
{
    close();
    waitForSavesOf(path);
    const QByteArray encoded = QFile::encodeName(path);
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the directory with the entries, so an inconsistent
    // archive is refused here instead of at some later part.
    zip_t* za = zip_open(encoded.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        fail(QStringLiteral("Cannot open the workbook \"%1\": %2.")
                 .arg(path, code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? QStringLiteral("it is not a workbook or it is damaged")
                                                                            : zipErrorText(code)));
    auto pkg = std::make_unique<Package>();
    pkg->source = za;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // A name that ends in a slash is a folder entry without contents, so it is not kept as a
        // part.
        const char* name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name && name[0] && name[std::strlen(name) - 1] != '/')
            pkg->parts.push_back({name, i, {}});
    }
    // Has to be in place before readStructure, which works on m_package.
    m_package = std::move(pkg);
    try {
        readStructure();
    } catch (const WorkbookError& e) {
        close();
        fail(QStringLiteral("Cannot open the workbook \"%1\": %2").arg(path, e.message()));
    }
    // A template opens as a new workbook made from it: saved only under a name of its own.
    bool isTemplate = false;
    for (pugi::xml_node o : m_package->contentTypes.document_element().children()) {
        pugi::xml_attribute type = o.attribute("ContentType");
        if (std::string_view(type.value()) == TypeTemplate) {
            type.set_value(TypeWorkbook);
            isTemplate = true;
        }
    }
    m_package->fileName = isTemplate ? QString() : path;
}

// Reads what is still in the file into memory and closes it, while the workbook stays usable. Does
// nothing when there is no open source: for a new workbook, for one opened from an image, and on a
// second call.
void WorkbookFile::letGoOfFile()
{
    if (!m_package || !m_package->source)
        return;
    Package& pkg = *m_package;
    // A sheet read already is saved from its rows: its part is needed no more.
    std::vector<std::string> loaded;
    for (const auto& sheet : m_sheets)
        if (sheet->m_data->loaded)
            loaded.push_back(sheet->m_data->part);
    pkg.letGoOfSource(loaded);
}

WorkbookImage::WorkbookImage() = default;
WorkbookImage::~WorkbookImage() = default;

// Reads the file through a workbook of its own and keeps that one's package and rows. Workbooks
// opened from the result share the row texts and need not read or parse the sheets again.
std::shared_ptr<const WorkbookImage> WorkbookFile::readImage(const QString& path)
{
    WorkbookFile book;
    book.open(path);
    Package& pkg = *book.m_package;
    // Every part is read now, so the image needs its file no more; a part that cannot be read
    // fails the workbooks that need it, as the file's would.
    pkg.letGoOfSource({});
    try {
        pkg.strings();
    } catch (const WorkbookError&) {
        // Told by the cell that names a shared text, as the file's workbook tells it.
    }
    std::shared_ptr<WorkbookImage> image(new WorkbookImage);
    for (const auto& sheet : book.m_sheets) {
        try {
            book.loadSheet(*sheet);
        } catch (const WorkbookError&) {
            // This sheet gets no image. A workbook that loads it falls back on the part and meets
            // the same error there.
            continue;
        }
        const WorkbookSheet::Data& d = *sheet->m_data;
        image->m_sheets.emplace_back(d.part, std::make_shared<const WorkbookSheetImage>(
                                                 WorkbookSheetImage{d.prefix, d.head, d.tail, d.rows}));
    }
    // The sheets' entries point into the package, so they are dropped before the package passes to
    // the image.
    book.m_sheets.clear();
    image->m_package = std::move(book.m_package);
    return image;
}

// Each workbook gets its own copies of the three documents, because adding, renaming or deleting
// sheets edits them. Inflated and stored part bytes, shared strings and rows stay shared. The
// sheets are bound anew, since their entries must point into the copied document and not into the
// image's.
void WorkbookFile::openImage(const WorkbookImage& image)
{
    close();
    const Package& from = *image.m_package;
    // An image read from a template has no file name, so there is no path to wait for.
    if (!from.fileName.isEmpty())
        waitForSavesOf(from.fileName);
    auto pkg = std::make_unique<Package>();
    pkg->fileName = from.fileName;
    pkg->parts = from.parts;
    pkg->contentTypes.reset(from.contentTypes);
    pkg->workbook.reset(from.workbook);
    pkg->workbookRels.reset(from.workbookRels);
    pkg->workbookPart = from.workbookPart;
    pkg->workbookRelsPart = from.workbookRelsPart;
    pkg->sharedStrings = from.sharedStrings;
    m_package = std::move(pkg);
    bindSheets();
    for (auto& sheet : m_sheets)
        for (const auto& [part, read] : image.m_sheets)
            if (part == sheet->m_data->part)
                sheet->m_data->image = read;
}

// Follows the package from its root: the root relationships name the workbook part, and that
// part's relationships name the sheets. The workbook part may lie in any folder under any name, so
// nothing about its place is assumed.
void WorkbookFile::readStructure()
{
    Package& pkg = *m_package;
    pkg.parse(pkg.contentTypes, "[Content_Types].xml");
    pugi::xml_document rootRels;
    pkg.parse(rootRels, "_rels/.rels");
    for (pugi::xml_node r : rootRels.document_element().children())
        if (std::string_view(r.attribute("Type").value()) == RelOfficeDocument)
            pkg.workbookPart = resolveTarget("", r.attribute("Target").value());
    if (pkg.workbookPart.empty())
        fail(QStringLiteral("The package holds no workbook."));
    pkg.parse(pkg.workbook, pkg.workbookPart);
    if (localName(pkg.workbook.document_element().name()) != "workbook")
        fail(QStringLiteral("The package holds no workbook."));
    pkg.workbookRelsPart = relsPartOf(pkg.workbookPart);
    pkg.parse(pkg.workbookRels, pkg.workbookRelsPart);
    bindSheets();
}

// Joins each sheet entry to its part by the relationship id: r:id "rId1" leads to the target
// worksheets/sheet1.xml and so to xl/worksheets/sheet1.xml. The sheets' own XML is left for
// loadSheet. The sheet objects are made new, so references to earlier ones end here.
void WorkbookFile::bindSheets()
{
    Package& pkg = *m_package;
    m_sheets.clear();
    std::map<std::string, std::pair<std::string, std::string>> rels; // id -> type, part
    for (pugi::xml_node r : pkg.workbookRels.document_element().children())
        rels[r.attribute("Id").value()] = {r.attribute("Type").value(),
                                           resolveTarget(folderOf(pkg.workbookPart), r.attribute("Target").value())};
    for (pugi::xml_node s : pkg.sheetsNode().children()) {
        if (localName(s.name()) != "sheet")
            continue;
        const auto rel = rels.find(relIdAttribute(s).value());
        if (rel == rels.end())
            fail(QStringLiteral("The workbook is damaged: the sheet %1 has no part.").arg(QString::fromUtf8(s.attribute("name").value())));
        if (rel->second.first != RelWorksheet)
            continue; // chart sheets are kept but are not worksheets
        if (!pkg.find(rel->second.second))
            fail(QStringLiteral("The workbook is damaged: the sheet %1 is missing.").arg(QString::fromUtf8(s.attribute("name").value())));
        auto data = std::make_unique<WorkbookSheet::Data>();
        data->entry = s;
        data->part = rel->second.second;
        m_sheets.push_back(std::unique_ptr<WorkbookSheet>(new WorkbookSheet(this, std::move(data))));
    }
    if (m_sheets.empty())
        fail(QStringLiteral("The workbook holds no worksheet."));
}

namespace {

// A worksheet part read into the XML before and after its rows and the rows; damaged() is what a
// part that is not a readable worksheet raises.
WorkbookSheetImage readSheetXml(const std::string& xml, const std::function<WorkbookError()>& damaged)
{
    pugi::xml_document doc;
    // The XML declaration is parsed here, unlike in the other parts, because head is cut from the
    // printed document and has to begin with it.
    if (!doc.load_buffer(xml.data(), xml.size(), ParseOptions | pugi::parse_declaration))
        throw damaged();
    pugi::xml_node root = doc.document_element();
    pugi::xml_node data = child(root, "sheetData");
    if (localName(root.name()) != "worksheet" || !data)
        throw damaged();
    WorkbookSheetImage sheet;
    sheet.prefix = prefixOf(data.name());
    // The dimension would go stale with every row written; it is optional, so it is dropped.
    if (pugi::xml_node dim = child(root, "dimension"))
        root.remove_child(dim);

    // A row without a number follows the one before: rows numbered 3, none and 7 are read as 3, 4
    // and 7, and the 4 is written into its row. Numbers must rise, so a row 4 after row 7 is
    // damage, as is a number met twice.
    int implied = 0;
    for (pugi::xml_node row = data.first_child(); row;) {
        // Taken first, because the row is removed from the document below.
        pugi::xml_node next = row.next_sibling();
        if (localName(row.name()) == "row") {
            int r = row.attribute("r").as_int(implied + 1);
            if (r <= implied || r > MaxRows)
                throw damaged();
            if (!row.attribute("r"))
                row.append_attribute("r") = r;
            implied = r;
            bool hasCells = false;
            int column = 0;
            for (pugi::xml_node c : row.children()) {
                if (localName(c.name()) != "c")
                    continue;
                hasCells = true;
                // A cell without a reference stands one column after the cell before it. The
                // reference is written into the cell, as later lookups go by it. One that cannot
                // be read or names another row makes the sheet damaged.
                if (pugi::xml_attribute ref = c.attribute("r")) {
                    const auto parsed = parseCellRef(ref.value());
                    if (!parsed || parsed->row != r)
                        throw damaged();
                    column = parsed->column;
                } else {
                    ++column;
                    c.prepend_attribute("r") = cellName(r, column).c_str();
                }
            }
            sheet.rows[r] = {std::make_shared<const std::string>(print(row)), hasCells};
        }
        // Taking out each node, once its row is kept as text, leaves just what stands around the
        // rows.
        data.remove_child(row);
        row = next;
    }
    // The comment keeps the emptied element from being printed as one self-closing tag, so head
    // ends with the opening tag of sheetData and tail begins with its closing tag. Comments of the
    // file itself were not parsed, so this is the only one to be found.
    data.append_child(pugi::node_comment).set_value(RowsMarker);
    std::string whole;
    StringWriter writer(whole);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string marker = std::string("<!--") + RowsMarker + "-->";
    const auto at = whole.find(marker);
    if (at == std::string::npos)
        throw damaged();
    sheet.head = whole.substr(0, at);
    sheet.tail = whole.substr(at + marker.size());
    return sheet;
}

} // namespace

// Reads a sheet once; later calls return at once. When reading throws, loaded stays false and no
// field has changed, so the next use tries again and raises the error again.
void WorkbookFile::loadSheet(WorkbookSheet& sheet)
{
    WorkbookSheet::Data& d = *sheet.m_data;
    if (d.loaded)
        return;
    if (d.image) {
        // The rows are shared with the image until this workbook changes them.
        d.prefix = d.image->prefix;
        d.head = d.image->head;
        d.tail = d.image->tail;
        d.rows = d.image->rows;
    } else {
        WorkbookSheetImage read = readSheetXml(package().read(d.part), [&] {
            return WorkbookError(QStringLiteral("The workbook is damaged: the sheet %1 cannot be read.").arg(sheet.name()));
        });
        d.prefix = std::move(read.prefix);
        d.head = std::move(read.head);
        d.tail = std::move(read.tail);
        d.rows = std::move(read.rows);
    }
    d.loaded = true;
}

// Replaces width cells of one row from firstColumn on; places without a value count as empty. The
// row's text is made new and not edited, since a save on another thread, an image or a copied
// sheet may hold the old one. The caller has checked the address and loaded the sheet.
void WorkbookFile::putCells(WorkbookSheet::Data& d, int row, int firstColumn, const QVariantList& values,
                            int width, CellEntry entry)
{
    const std::string& p = d.prefix;
    const auto it = d.rows.find(row);
    d.changedRow(row);
    const auto valueAt = [&](int i) { return i < values.size() ? values[i] : QVariant(); };
    if (it == d.rows.end()) {
        // A new row is written straight out: the common case of a record below the last one.
        std::string cells;
        for (int i = 0; i < width; ++i)
            cells += cellXml(p, row, firstColumn + i, {}, valueAt(i), entry);
        // When all values are empty no row is made, so usedRowCount does not grow.
        if (!cells.empty())
            d.rows[row] = {std::make_shared<const std::string>("<" + p + "row r=\"" + std::to_string(row) + "\">" + cells
                                                              + "</" + p + "row>"),
                           true};
        return;
    }
    pugi::xml_document doc;
    doc.load_buffer(it->second.xml->data(), it->second.xml->size(), ParseOptions);
    pugi::xml_node rowNode = doc.document_element();
    // Sorted by column, since a row must list its cells from left to right whatever order they are
    // written in. The reference below is read without a test because readSheetXml has checked it
    // or cellXml has written it.
    std::map<int, std::string> cells;
    std::string others;
    for (pugi::xml_node c : rowNode.children()) {
        if (localName(c.name()) == "c")
            cells[parseCellRef(c.attribute("r").value())->column] = print(c);
        else
            others += print(c);
    }
    for (int i = 0; i < width; ++i) {
        const int column = firstColumn + i;
        std::string style;
        // Only the style number of the old cell passes to the new one, so a formatted cell keeps
        // its format while its type, value and formula go.
        if (const auto old = cells.find(column); old != cells.end()) {
            pugi::xml_document cellDoc;
            cellDoc.load_buffer(old->second.data(), old->second.size(), ParseOptions);
            if (pugi::xml_attribute s = cellDoc.document_element().attribute("s")) {
                style = " s=\"";
                appendEscaped(style, s.value(), true);
                style += "\"";
            }
        }
        std::string xml = cellXml(p, row, column, style, valueAt(i), entry);
        // An empty text means neither value nor style, so nothing of the cell remains.
        if (xml.empty())
            cells.erase(column);
        else
            cells[column] = std::move(xml);
    }
    std::string out = "<" + std::string(rowNode.name());
    // The row's other attributes, such as its number and height, are carried over. Their values
    // are escaped again because the parser has resolved the entities in them.
    for (pugi::xml_attribute a : rowNode.attributes()) {
        if (std::string_view(a.name()) == "spans") // a hint that would go stale
            continue;
        out += std::string(" ") + a.name() + "=\"";
        appendEscaped(out, a.value(), true);
        out += "\"";
    }
    out += ">";
    for (const auto& [column, xml] : cells)
        out += xml;
    out += others + "</" + rowNode.name() + ">";
    // A row left without cells is kept for its attributes but marked, so that it does not count as
    // used.
    it->second = {std::make_shared<const std::string>(std::move(out)), !cells.empty()};
}

int WorkbookFile::sheetCount() const { return int(m_sheets.size()); }

// Counts from 1, unlike indexOf, which gives the place in m_sheets from 0.
WorkbookSheet& WorkbookFile::sheet(int index)
{
    package();
    if (index < 1 || index > sheetCount())
        fail(QStringLiteral("The workbook has no sheet %1 (it has %2).").arg(index).arg(sheetCount()));
    return *m_sheets[size_t(index - 1)];
}

// Upper and lower case do not matter, in keeping with checkSheetName, which refuses names that
// differ in nothing else. Gives nullptr when there is none.
WorkbookSheet* WorkbookFile::findSheet(const QString& name)
{
    for (auto& s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

WorkbookSheet& WorkbookFile::sheet(const QString& name)
{
    package();
    if (WorkbookSheet* s = findSheet(name))
        return *s;
    fail(QStringLiteral("The workbook has no sheet named \"%1\".").arg(name));
}

// Compares addresses, so a sheet of another workbook is refused even when it has the same name.
int WorkbookFile::indexOf(const WorkbookSheet& sheet) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == &sheet)
            return int(i);
    fail(QStringLiteral("The sheet does not belong to this workbook."));
}

void WorkbookFile::checkSheetName(const QString& name, const WorkbookSheet* except) const
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    // The length counts UTF-16 units, so a character outside the basic plane counts as two. An
    // apostrophe is refused at either end but allowed inside.
    bool bad = name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\''))
               || name.endsWith(QLatin1Char('\''));
    for (QChar c : name)
        bad = bad || forbidden.contains(c) || c.unicode() < 0x20;
    if (bad)
        fail(QStringLiteral("\"%1\" cannot name a sheet: 1 to 31 characters, none of : \\ / ? * [ ].").arg(name));
    for (const auto& s : m_sheets)
        if (s.get() != except && s->name().compare(name, Qt::CaseInsensitive) == 0)
            fail(QStringLiteral("The workbook already has a sheet named \"%1\".").arg(name));
}

// base holds %1 for the number, which rises until the name is free: "Sheet%1" from 3 in a workbook
// with Sheet1 and Sheet3 gives Sheet4.
QString WorkbookFile::uniqueSheetName(const QString& base, int first) const
{
    for (int n = first;; ++n) {
        QString name = base.arg(n);
        bool taken = false;
        for (const auto& s : m_sheets)
            taken = taken || s->name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

// Registers a new worksheet part and its relationship; returns the relationship id.
std::string WorkbookFile::addSheetPart(const std::string& part)
{
    Package& pkg = package();
    pugi::xml_node types = pkg.contentTypes.document_element();
    pugi::xml_node o = types.append_child("Override");
    o.append_attribute("PartName") = ("/" + part).c_str();
    o.append_attribute("ContentType") = TypeWorksheet;

    pugi::xml_node relsRoot = pkg.workbookRels.document_element();
    std::string id;
    // Takes the lowest free id: with rId1, rId2 and rId4 in use it is rId3. An id used twice would
    // lead bindSheets to the wrong part, as its map keeps the last one.
    for (int n = 1; id.empty(); ++n) {
        const std::string candidate = "rId" + std::to_string(n);
        bool taken = false;
        for (pugi::xml_node r : relsRoot.children())
            taken = taken || candidate == r.attribute("Id").value();
        if (!taken)
            id = candidate;
    }
    // The first relationship lends its element name, so that a namespace prefix used in the
    // document is used here too.
    pugi::xml_node r = relsRoot.append_child(relsRoot.first_child() ? relsRoot.first_child().name() : "Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = RelWorksheet;
    // An absolute target is right whatever folder the workbook part lives in.
    r.append_attribute("Target") = ("/" + part).c_str();
    // The part has no bytes, since a save writes a loaded sheet from its rows. The caller must
    // therefore bind a sheet to it that is marked as loaded.
    pkg.parts.push_back({part, -1, {}});
    return id;
}

std::string WorkbookFile::newSheetPartName() const
{
    for (int n = 1;; ++n) {
        const std::string name = "xl/worksheets/sheet" + std::to_string(n) + ".xml";
        if (!m_package->find(name))
            return name;
    }
}

unsigned long long WorkbookFile::nextSheetId() const
{
    // Ids are read wide: the highest a file may hold plus one must not wrap.
    unsigned long long maxId = 0;
    // Entries that are not worksheets count too, as the ids are shared by all of them. An id that
    // is not wholly a number is passed over.
    for (pugi::xml_node s : package().sheetsNode().children()) {
        const std::string_view text = s.attribute("sheetId").value();
        unsigned long long id = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (ec == std::errc() && end == text.data() + text.size())
            maxId = std::max(maxId, id);
    }
    if (maxId >= MaxSheetId)
        fail(QStringLiteral("The workbook is damaged: its sheet numbers are used up."));
    return maxId + 1;
}

pugi::xml_node WorkbookFile::newSheetEntry(const QString& name, const std::string& relId, bool atFront)
{
    Package& pkg = package();
    const unsigned long long id = nextSheetId();
    pugi::xml_node sheets = pkg.sheetsNode();
    // Taken before the new entry goes in, which would otherwise itself be the first one when
    // atFront is set or the list is empty.
    pugi::xml_node first = sheets.first_child();
    const std::string prefix = prefixOf(sheets.name());
    pugi::xml_node e = atFront ? sheets.prepend_child((prefix + "sheet").c_str())
                               : sheets.append_child((prefix + "sheet").c_str());
    e.append_attribute("name") = name.toUtf8().constData();
    e.append_attribute("sheetId") = id;
    // Only a fallback for a first entry without such an attribute. When that entry writes rel:id,
    // the new one is written with rel:id too.
    std::string relPrefix = "r:";
    if (first)
        if (pugi::xml_attribute a = relIdAttribute(first))
            relPrefix = prefixOf(a.name());
    // Some writers declare the relationship namespace on each <sheet> rather than on the root.
    const std::string declaration = "xmlns:" + relPrefix.substr(0, relPrefix.size() - 1);
    // When the root does not declare the prefix, the entry declares it itself, as its id would
    // otherwise stand in an unknown namespace. For "r:" the attribute is xmlns:r, without the
    // colon at the end.
    if (!pkg.workbook.document_element().attribute(declaration.c_str()))
        e.append_attribute(declaration.c_str()) = NsRel;
    e.append_attribute((relPrefix + "id").c_str()) = relId.c_str();
    return e;
}

// Adds an empty sheet at the end that consists of head and tail without rows; loaded is set so
// that its empty part is not read. The name and the id are settled before the package changes, so
// a refusal leaves the workbook as it was.
WorkbookSheet& WorkbookFile::addSheet()
{
    package();
    const QString name = uniqueSheetName(QStringLiteral("Sheet%1"), sheetCount() + 1);
    nextSheetId(); // refused before any part is added
    const std::string part = newSheetPartName();
    const std::string relId = addSheetPart(part);
    auto data = std::make_unique<WorkbookSheet::Data>();
    data->part = part;
    data->entry = newSheetEntry(name, relId, false);
    data->loaded = true;
    data->head = std::string(XmlDecl)
                 + "<worksheet xmlns=\"" + NsMain + "\" xmlns:r=\"" + NsRel + "\"><sheetData>";
    data->tail = "</sheetData></worksheet>";
    m_sheets.push_back(std::unique_ptr<WorkbookSheet>(new WorkbookSheet(this, std::move(data))));
    return *m_sheets.back();
}

// Defined names local to a sheet carry its position; they follow the sheets as they move.
void WorkbookFile::shiftLocalNames(int position, int delta)
{
    // delta is 1 for a sheet put in at position and -1 for one taken out. Taking out 1 removes the
    // names of 1, turns 2 into 1 and leaves 0; putting one in at 0 turns 0 into 1 and 1 into 2.
    // The sheet list must already be changed, since the entries counted below are the new ones.
    pugi::xml_node names = child(package().workbook.document_element(), "definedNames");
    for (pugi::xml_node n = names.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (pugi::xml_attribute local = n.attribute("localSheetId")) {
            const int id = local.as_int();
            if (delta < 0 && id == position)
                names.remove_child(n);
            else if (id >= position + (delta < 0 ? 1 : 0))
                local.set_value(id + delta);
        }
        n = next;
    }
    if (names && !names.first_child())
        names.parent().remove_child(names);
    pugi::xml_node views = child(package().workbook.document_element(), "bookViews");
    const int count = int(std::distance(package().sheetsNode().children().begin(), package().sheetsNode().children().end()));
    for (pugi::xml_node v : views.children()) {
        if (pugi::xml_attribute tab = v.attribute("activeTab")) {
            // The active tab stays with its sheet as that moves. When the active sheet itself was
            // deleted, the number stays and so names the sheet that followed it, or after the
            // clamp the last one.
            int active = tab.as_int();
            if (active >= position + (delta < 0 ? 1 : 0))
                active += delta;
            tab.set_value(std::clamp(active, 0, std::max(0, count - 1)));
        }
        // The first tab shown goes back to 0, a position that exists after any change.
        if (pugi::xml_attribute firstTab = v.attribute("firstSheet"))
            firstTab.set_value(0);
    }
}

// The copy shares the row texts until one of the two sheets replaces a row. It does not share the
// compression stream, so its first save compresses all its rows in a stream of its own.
WorkbookSheet& WorkbookFile::copySheetToFront(const WorkbookSheet& source)
{
    Package& pkg = package();
    // m_sheets holds pointers, so this reference stays valid when the copy is inserted in front.
    WorkbookSheet& from = m_sheets[size_t(indexOf(source))].operator*();
    loadSheet(from);
    QString base = from.name();
    // Cutting the name to 25 characters leaves room for the number within the 31 allowed: " (999)"
    // takes 6. A sheet named Log gives "Log (2)", or "Log (3)" when that is taken.
    const QString name = uniqueSheetName(base.left(25) + QStringLiteral(" (%1)"), 2);
    nextSheetId(); // refused before any part is added
    const std::string part = newSheetPartName();
    const std::string relId = addSheetPart(part);
    // The copy refers to the same drawings and printer settings as its original.
    const std::string rels = relsPartOf(from.m_data->part);
    if (pkg.find(rels)) {
        std::string xml = pkg.read(rels);
        pkg.parts.push_back({relsPartOf(part), -1, std::move(xml)});
    }
    auto data = std::make_unique<WorkbookSheet::Data>();
    data->part = part;
    data->entry = newSheetEntry(name, relId, true);
    data->loaded = true;
    data->prefix = from.m_data->prefix;
    data->head = from.m_data->head;
    // Only one sheet is selected in a workbook; the copy is not.
    for (size_t at; (at = data->head.find("tabSelected=\"1\"")) != std::string::npos;)
        data->head.replace(at, 15, "tabSelected=\"0\"");
    data->tail = from.m_data->tail;
    data->rows = from.m_data->rows;
    // The entry was put first in the document as well, so both orders agree.
    m_sheets.insert(m_sheets.begin(), std::unique_ptr<WorkbookSheet>(new WorkbookSheet(this, std::move(data))));
    shiftLocalNames(0, 1);
    return *m_sheets.front();
}

// Destroys the sheet object, so the caller's reference is invalid afterwards; what is still needed
// of it is copied out before. Entry, relationship, part and content type go together, as one left
// over would name something that no longer exists.
void WorkbookFile::deleteSheet(WorkbookSheet& sheet)
{
    Package& pkg = package();
    const int index = indexOf(sheet);
    if (sheetCount() == 1)
        fail(QStringLiteral("The last sheet of a workbook cannot be deleted."));
    // Counts the document's entries, chart sheets included, because local names and the active tab
    // count in that way. index is the place among the worksheets alone, so the two can differ.
    int position = 0;
    for (pugi::xml_node s = pkg.sheetsNode().first_child(); s && s != sheet.m_data->entry; s = s.next_sibling())
        ++position;
    const std::string relId = relIdAttribute(sheet.m_data->entry).value();
    const std::string part = sheet.m_data->part;
    pkg.sheetsNode().remove_child(sheet.m_data->entry);
    m_sheets.erase(m_sheets.begin() + index);
    shiftLocalNames(position, -1);

    pugi::xml_node relsRoot = pkg.workbookRels.document_element();
    // The sheet's relationships part goes with it. The drawings and settings it names stay in the
    // package, since a copy of the sheet may refer to the same ones.
    std::vector<std::string> dropped{part, relsPartOf(part)};
    for (pugi::xml_node r = relsRoot.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        const std::string_view type = r.attribute("Type").value();
        // The calculation chain may name cells of the deleted sheet; the spreadsheet rebuilds it.
        const bool calcChain = type.ends_with("/calcChain");
        if (relId == r.attribute("Id").value() || calcChain) {
            if (calcChain)
                dropped.push_back(resolveTarget(folderOf(pkg.workbookPart), r.attribute("Target").value()));
            relsRoot.remove_child(r);
        }
        r = next;
    }
    pugi::xml_node types = pkg.contentTypes.document_element();
    // A name without a part or content type is passed over, as happens for a sheet that has no
    // relationships part.
    for (const std::string& name : dropped) {
        pkg.remove(name);
        for (pugi::xml_node o = types.first_child(); o;) {
            pugi::xml_node next = o.next_sibling();
            if ("/" + name == o.attribute("PartName").value())
                types.remove_child(o);
            o = next;
        }
    }
}

void WorkbookFile::save()
{
    if (package().fileName.isEmpty())
        fail(QStringLiteral("The workbook has no file name yet."));
    write(package().fileName);
}

// The name changes only after the write has succeeded; when it throws, the workbook keeps its old
// one.
void WorkbookFile::saveAs(const QString& path)
{
    package();
    write(path);
    m_package->fileName = path;
}

// Gathers on the workbook's thread what a save needs, so that the job can be written elsewhere
// while the workbook goes on changing; row texts are shared, not copied. It moves handedThrough
// on, so each job has to be written or taken into the next one, or its rows would be missing from
// the stream.
WorkbookSaveJob WorkbookFile::snapshot(const QString& path)
{
    Package& pkg = package();
    std::map<std::string, WorkbookSheet::Data*> loadedSheets;
    for (auto& s : m_sheets)
        if (s->m_data->loaded)
            loadedSheets[s->m_data->part] = s->m_data.get();
    WorkbookSaveJob job;
    job.path = path;
    job.entries.reserve(pkg.parts.size());
    for (auto& part : pkg.parts) {
        WorkbookSaveJob::Entry& e = job.entries.emplace_back();
        e.name = part.name;
        // The three documents kept parsed are printed anew for each save, as they may have changed
        // since the last one.
        if (part.name == "[Content_Types].xml")
            e.buffer = std::make_shared<const std::string>(printDocument(pkg.contentTypes));
        else if (part.name == pkg.workbookPart)
            e.buffer = std::make_shared<const std::string>(printDocument(pkg.workbook));
        else if (part.name == pkg.workbookRelsPart)
            e.buffer = std::make_shared<const std::string>(printDocument(pkg.workbookRels));
        else if (const auto s = loadedSheets.find(part.name); s != loadedSheets.end()) {
            WorkbookSheet::Data& d = *s->second;
            if (!d.save)
                d.save = std::make_shared<SheetSaveState>();
            // The stream begins again at the sheet's first save, after a change to a row already
            // handed over, and after a failed compression. All rows then count as not yet handed
            // over.
            if (d.restart || d.save->failed) {
                e.restart = true;
                e.head = d.head;
                d.handedThrough = 0;
                d.restart = false;
            }
            // Rows up to two before the last are handed to the stream for good: records are
            // written at the end, where only the last rows (the end mark) change again.
            const int freezeThrough = d.rows.empty() ? 0 : d.rows.rbegin()->first - 2;
            // With rows handed through 5 and a last row 10, rows 6 to 8 are frozen and 9 and 10 go
            // into rest. When the next save finds a last row 11, only row 9 is frozen.
            auto it = d.rows.upper_bound(d.handedThrough);
            for (; it != d.rows.end() && it->first <= freezeThrough; ++it)
                e.frozen.push_back(it->second.xml);
            // Does not go down: with a single row 1, freezeThrough is -1 and the value stays 0.
            d.handedThrough = std::max(d.handedThrough, freezeThrough);
            for (; it != d.rows.end(); ++it)
                e.rest.push_back(it->second.xml);
            e.tail = d.tail;
            e.sheet = d.save;
        } else if (part.sourceIndex >= 0 || part.raw || part.rawError) {
            // After letGoOfFile and in a workbook from an image the index is -1, but the stored
            // bytes or the error are noted in the part, hence the wider condition. A noted error
            // is thrown here, which fails the save.
            e.raw = pkg.rawOf(part);
        } else {
            // Made once and shared by later jobs, because the bytes of such a part do not change
            // after it was added.
            if (!part.shared)
                part.shared = std::make_shared<const std::string>(part.data);
            e.buffer = part.shared;
        }
    }
    return job;
}

void WorkbookFile::write(const QString& path)
{
    // Saves keep one order: the ones asked for first are written first.
    if (m_saver) {
        // The saving thread has to be idle, since both would otherwise feed the same streams.
        // deliver then tells how those earlier saves ended before this one begins.
        m_saver->wait();
        m_saver->deliver();
    }
    snapshot(path).write();
    // The whole workbook has just been written, which makes up for background saves that failed
    // earlier.
    if (m_saver)
        m_saver->unsaved = 0;
}

// Takes the snapshot here and leaves compressing and writing to the saver's thread. At most one
// job waits: a further request takes the waiting one in, so however many come during a long write,
// one more write follows it. An error in the snapshot itself is thrown to the caller.
void WorkbookFile::saveInBackground()
{
    Package& pkg = package();
    if (pkg.fileName.isEmpty())
        fail(QStringLiteral("The workbook has no file name yet."));
    if (!m_saver)
        m_saver = std::make_unique<Saver>();
    m_saver->start();
    // Tells outcomes that have come in since, without waiting for the event loop to get to them.
    reportSaves();
    WorkbookSaveJob job = snapshot(pkg.fileName);
    job.requests = 1;
    {
        const std::lock_guard lock(m_saver->mutex);
        if (m_saver->due) {
            job.takeIn(*m_saver->due);
        } else {
            pathSaveBegins(job.path);
        }
        m_saver->due = std::move(job);
    }
    // Comes after due is set and the mutex released, so the woken thread finds the job and need
    // not block.
    theSaverWakes().ask(m_saver->changed);
}

// On return each save asked for has been written or has failed, and the outcomes have been
// reported on this thread.
void WorkbookFile::waitForSaves()
{
    if (!m_saver)
        return;
    m_saver->wait();
    reportSaves();
}

void WorkbookFile::reportSaves()
{
    if (m_saver)
        m_saver->deliver();
}

// May be called before any save: the saver is made for it, while its thread starts with the first
// background save. The saver outlives close, so the report stays set for the next workbook opened
// in this object.
void WorkbookFile::setSaveReport(std::function<void(const WorkbookSaveOutcome&)> report)
{
    if (!m_saver)
        m_saver = std::make_unique<Saver>();
    m_saver->report = std::move(report);
}

int WorkbookFile::unsavedRequests() const { return m_saver ? m_saver->unsaved : 0; }

// Afterwards close makes no last try for these saves. Those under way are waited for first, so
// that their failures are counted before the count is cleared.
void WorkbookFile::dropFailedSaves()
{
    if (!m_saver)
        return;
    waitForSaves();
    m_saver->unsaved = 0;
}

void WorkbookFile::waitForSavesOf(const QString& path)
{
    // Whichever workbook saves to path, its save is not held back.
    theSaverWakes().handOverAll();
    PathsSaving& p = pathsSaving();
    std::unique_lock lock(p.mutex);
    // contains is used because [] would add an entry for the path, and an entry means that a save
    // is due.
    p.ended.wait(lock, [&] { return !p.count.contains(path); });
}

// Until handOverSaves, saves asked for on this thread become due without waking a sleeping saver.
// The two calls belong together, as such a save otherwise stays until something waits for it.
void WorkbookFile::gatherSaves() { theSaverWakes().gather(); }

void WorkbookFile::handOverSaves() { theSaverWakes().endGathering(); }

int WorkbookFile::saverWakes() { return theSaverWakes().wakes; }

// The letters are digits from 1 to 26 without a zero, hence the minus one in both steps. For 28,
// 27 % 26 = 1 gives B and 27 / 26 = 1 then gives A, so AB; 26 gives Z. Zero and negative numbers
// give an empty name.
QString WorkbookFile::columnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(char16_t('A' + digit)));
        column = (column - 1) / 26;
    }
    return name;
}
