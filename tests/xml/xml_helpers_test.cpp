#include "xml/xml_helpers.h"

#include "support/unit_test.h"

namespace test {
namespace {

TEST(XmlHelpers, PathsSelectInDocumentOrderAndAppend) {
  XMLDocument document;
  const XMLElement& root = *XmlParseRoot(document, Root("<V><I n='1'/><I n='2'/></V><I n='x'/><V><I n='3'/></V>"));
  for (const auto& [path, expected] : std::vector<std::pair<std::string, std::string>>{{"V/I", "123"},
                                                                                       {"V/I/", "123"},
                                                                                       {"I", "x"},
                                                                                       {"V//I", ""},
                                                                                       {"/V", ""},
                                                                                       {"", ""},
                                                                                       {"V/I//", ""},
                                                                                       {"v/I", ""}}) {
    std::vector<const XMLElement*> found{&root};
    XmlSelectElements(root, path, found);
    std::string names;
    for (const XMLElement* element : found) names += TextAttribute(*element, "n");
    EXPECT_EQ(names, expected) << path;
    EXPECT_EQ(found.front(), &root);
  }
}

TEST(XmlHelpers, AChildIsCreatedOnlyWhenNoneMatches) {
  XMLDocument document;
  XMLElement& root = *XmlParseRoot(document, Root("<D/><D N='x'/><D N=' 3abc'/><D N='2147483648'/>"));
  for (const std::int64_t number : {3L, 4L, 4L, -2147483648L}) XmlFindOrCreateChildByAttr(root, "D", "N", number);
  for (const char* text : {"x", "X"}) XmlFindOrCreateChildByAttr(root, "D", "N", text);
  EXPECT_EQ(XmlDocumentToString(root),
            R"(<hxRoot><D/><D N="x"/><D N=" 3abc"/><D N="2147483648"/><D N="4"/><D N="X"/></hxRoot>)");
}

TEST(XmlHelpers, CopiesKeepNestedTextButNotTheSourcesOwn) {
  XMLDocument source;
  XMLDocument target;
  XmlCopyChildren(*XmlParseRoot(source, Root("loose<A k='v'>one<B/>two</A>")), XmlNewRoot(target));
  source.Clear();
  EXPECT_EQ(Plain(XmlDocumentToString(target)), "<A k='v'>one<B/>two</A>");
}

}  // namespace
}  // namespace test
