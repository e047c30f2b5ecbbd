// Binary XML: the base APK's files read and written again give the same
// bytes; edits keep the pool, the resource map and the attribute indices
// right; damaged files are refused with what failed and where.
#include "apkweld_res_support.h"
#include "res/axml.h"
#include "res/res_values.h"

using namespace apkweld;
using namespace apkweld::res;
using namespace apkweld_res;

namespace {

// Reads with EXPECT rather than ASSERT, so a failed read is reported with its message and byte
// offset, and the caller still gets back the partly filled document.
AxmlDocument readDoc(const Bytes &b) {
    AxmlDocument d;
    const ResResult r = AxmlDocument::read(b, d);
    EXPECT_TRUE(r) << r.message << " at " << r.offset;
    return d;
}

// Every attribute of the document as "element name=value" lines.
std::string attributes(const AxmlDocument &doc) {
    // Element and attribute names are printed as strings, string values are looked up in the pool,
    // and other values are printed as the decimal of their raw data. Because of that, the listing
    // stays equal when an edit only moves strings to new pool indices.
    std::string out;
    auto walk = [&](auto &self, const AxmlNode &n) -> void {
        for (const auto &a : n.attributes)
            out += doc.string(n.name) + " " + doc.string(a.name) + "=" +
                   (a.value.type == kTypeString ? doc.string(a.value.data)
                                                : std::to_string(a.value.data)) +
                   "\n";
        for (const auto &c : n.children)
            self(self, *c);
    };
    for (const auto &n : doc.roots())
        walk(walk, *n);
    return out;
}

// Offsets of the chunks after the pool: (type, offset).
std::vector<std::pair<std::uint16_t, std::size_t>> nodeChunks(const Bytes &b) {
    std::vector<std::pair<std::uint16_t, std::size_t>> out;
    // Starts at 8, just past the file's own chunk header, and steps by each chunk's 32-bit size
    // read at +4. The type is the 16-bit word at the chunk's start, and the pool and resource map
    // are listed like any other chunk.
    for (std::size_t pos = 8; pos + 8 <= b.size(); pos += get32(b.data() + pos + 4))
        out.emplace_back(get16(b.data() + pos), pos);
    return out;
}

// Only chunks of the wanted type count against skip, which is post-decremented. With skip 1 the
// first match compares 1 with 0 and leaves 0, so the second match is returned. When nothing
// matches, a failure is recorded and 0 is returned.
std::size_t firstChunk(const Bytes &b, std::uint16_t type, int skip = 0) {
    for (const auto &[t, at] : nodeChunks(b))
        if (t == type && skip-- == 0) return at;
    ADD_FAILURE() << "no chunk " << type;
    return 0;
}

TEST(ApkweldAxml, BaseFilesReadAndWrittenGiveTheSameBytes) {
    for (const char *name : {"AndroidManifest.xml", "res/xml/settings.xml"}) {
        const Bytes &b = baseEntry(name);
        AxmlDocument d = readDoc(b);
        // The unedited document written again must give the base bytes exactly, so any change in
        // chunk order, padding or pool layout shows here.
        EXPECT_EQ(d.write(), b) << name;
        EXPECT_EQ(d.string(d.rootElement()->name),
                  std::string(name) == "AndroidManifest.xml" ? "manifest" : "PreferenceScreen");
        EXPECT_EQ(d.namespaceUri("android"), kAndroidNamespace);
    }
}

TEST(ApkweldAxml, RefusesDamagedFiles) {
    const Bytes &good = baseEntry("res/xml/settings.xml");
    // This is the second start element, not the root's. The byte offsets in the cases below count
    // from its chunk's start.
    const std::size_t element = firstChunk(good, kXmlStartElement, 1);
    const std::size_t end = firstChunk(good, kXmlEndElement);
    // Each case damages its own copy of good, and its last value is the offset the refusal must
    // report. For example, "attribute count" changes the count but expects element + 4, the
    // element's size field.
    expectRefused<AxmlDocument>(good, {
        {"short", [](Bytes &b) { b.resize(7); }, "a chunk header is cut off", 0},
        {"type", [](Bytes &b) { b[0] = 2; }, "not a binary XML file", 0},
        {"size", [](Bytes &b) { set32(b, 4, static_cast<std::uint32_t>(b.size() - 4)); },
         "the XML chunk does not fill the file", 4},
        {"chunk past end", [&](Bytes &b) { set32(b, element + 4, 0x10000); },
         "a chunk runs past its container", element + 4},
        {"unknown node", [&](Bytes &b) { b[element] = 0x05; }, "an XML chunk of unknown type",
         element},
        {"attribute layout", [&](Bytes &b) { b[element + 24] = 24; },
         "an element's attributes have an unknown layout", element + 24},
        {"attribute count", [&](Bytes &b) { b[element + 28] = 9; },
         "an element's size does not match its attributes", element + 4},
        {"attribute name", [&](Bytes &b) { set32(b, element + 36 + 4, 5000); },
         "an attribute outside the string pool", element + 36},
        {"value size", [&](Bytes &b) { b[element + 36 + 12] = 6; },
         "an attribute value has an unknown size", element + 48},
        {"string value", [&](Bytes &b) { set32(b, element + 36 + 16, 5000); },
         "an attribute value outside the string pool", element + 52},
        {"id index", [&](Bytes &b) { b[element + 30] = 4; },
         "an id, class or style index past the attributes", element + 30},
        {"end name", [&](Bytes &b) { set32(b, end + 20, get32(b.data() + end + 20) + 1); },
         "the end of an element does not match its start", end},
        {"unclosed",
         [](Bytes &b) {
             // Dropping the last 24 bytes and rewriting the outer size keeps the sizes consistent.
             // The only thing wrong is then the missing closing chunk, which is reported where it
             // used to begin.
             b.resize(b.size() - 24);
             set32(b, 4, static_cast<std::uint32_t>(b.size()));
         },
         "a namespace is never closed", good.size() - 24},
    });
}

// A new attribute name with a resource id goes at the end of the mapped
// part of the pool, the strings after it move, and every reference follows
// them; one without an id goes after the mapped part.
TEST(ApkweldAxml, NewAttributeNamesKeepThePoolInOrder) {
    for (const char *name : {"AndroidManifest.xml", "res/xml/settings.xml"}) {
        AxmlDocument d = readDoc(baseEntry(name));
        const std::string before = attributes(d);
        // The map and pool sizes are taken before the edits. One new map entry is expected,
        // because summary has an id and plain has none, along with four new strings.
        const std::size_t mapped = d.resourceMap().size(), strings = d.pool().size();
        const bool utf8 = d.pool().utf8();
        AxmlNode &root = *d.rootElement();
        ASSERT_TRUE(d.setStringAttribute(root, kAndroidNamespace, "summary", 0x010101e9, "S"));
        ASSERT_TRUE(d.setStringAttribute(root, "", "plain", 0, "P"));
        const AxmlDocument back = readDoc(d.write());
        EXPECT_EQ(back.pool().utf8(), utf8) << name;
        ASSERT_EQ(back.resourceMap().size(), mapped + 1) << name;
        EXPECT_EQ(back.resourceMap()[mapped], 0x010101e9u);
        EXPECT_EQ(back.string(static_cast<std::uint32_t>(mapped)), "summary");
        EXPECT_EQ(back.pool().size(), strings + 4) << "summary, S, plain, P";
        const std::string rootName = d.string(root.name);
        std::string got = attributes(back);
        // Once the two new lines are removed, the listing must be what it was, which shows that
        // every older reference followed its string to its new index.
        for (const std::string &line : {rootName + " summary=S\n", rootName + " plain=P\n"}) {
            const std::size_t at = got.find(line);
            ASSERT_NE(at, std::string::npos) << got;
            got.erase(at, line.size());
        }
        EXPECT_EQ(got, before) << name;
        const AxmlNode &r = *back.rootElement();
        // plain has no id, so its name index must lie at or past the end of the grown map.
        EXPECT_GE(r.attributes.back().name, back.resourceMap().size()) << "plain has no id";
    }
}

// The id, class and style indices point at the same attributes after an
// edit moves them.
TEST(ApkweldAxml, IdClassAndStyleIndicesFollowTheirAttributes) {
    AxmlDocument d = readDoc(baseEntry("res/xml/settings.xml"));
    AxmlNode &pref = *d.rootElement()->children.at(0);
    ASSERT_TRUE(d.setStringAttribute(pref, "", "style", 0, "@style/x"));
    ASSERT_TRUE(d.setStringAttribute(pref, "", "class", 0, "com.x.Pref"));
    ASSERT_TRUE(d.setStringAttribute(pref, kAndroidNamespace, "id", 0x010100d0, "@+id/x"));
    // An attribute sorting before all of them moves every index by one.
    ASSERT_TRUE(d.setStringAttribute(pref, kAndroidNamespace, "persistent", 0x0101000d, "t"));
    const Bytes bytes = d.write();
    const AxmlDocument back = readDoc(bytes);
    const AxmlNode &p = *back.rootElement()->children.at(0);
    const std::size_t element = firstChunk(bytes, kXmlStartElement, 1);
    std::map<std::string, std::uint16_t> want;
    // Each stored index is compared as the attribute's position plus one, so position i is
    // expected as i + 1.
    for (std::size_t i = 0; i < p.attributes.size(); ++i)
        want[back.string(p.attributes[i].name)] = static_cast<std::uint16_t>(i + 1);
    EXPECT_EQ(get16(bytes.data() + element + 30), want["id"]);
    EXPECT_EQ(get16(bytes.data() + element + 32), want["class"]);
    EXPECT_EQ(get16(bytes.data() + element + 34), want["style"]);
    EXPECT_EQ(back.string(p.attributes.front().name), "persistent");
}

TEST(ApkweldAxml, ElementsInsertedAndRemoved) {
    AxmlDocument d = readDoc(baseEntry("AndroidManifest.xml"));
    AxmlNode &root = *d.rootElement();
    const std::size_t children = root.children.size();
    AxmlNode *first = root.children.front().get();
    AxmlNode *n = d.insertElement(root, first, "", "uses-feature", 3);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(
        d.setStringAttribute(*n, kAndroidNamespace, "name", 0x01010003, "android.hardware.camera"));
    d.removeNode(*root.children.back()); // the application, with all inside it
    const AxmlDocument back = readDoc(d.write());
    const AxmlNode &r = *back.rootElement();
    // One element was added and one removed, so the count is back to what it was.
    ASSERT_EQ(r.children.size(), children);
    EXPECT_EQ(back.string(r.children.front()->name), "uses-feature");
    for (const auto &c : r.children)
        EXPECT_NE(back.string(c->name), "application");
}

} // namespace
