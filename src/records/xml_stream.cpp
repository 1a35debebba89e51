// expat reports names as "URI\x01local" with namespace processing on, and as
// "prefix:local" without; the callbacks split them for the handler.
#include "records/xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <new>

namespace mis {
namespace {

// Feeds XML to expat, from a zip entry piece by piece or from a string, and passes elements and
// text on to an XmlHandler. The callbacks share one Parse record with Parser: they note there why
// a parse was cut short, and Parser::result turns that or expat's own error into an XmlResult. A
// Parser serves one document. U+0001 cannot occur in XML 1.0, so as separator it is never part of
// a name or URI.
constexpr char kSeparator = '\x01';

// The views point into `name`, which expat keeps only for the length of the callback. With ':' as
// separator, "r:id" gives space "r" and local "id".
XmlName splitName(const char* name, char separator) {
  std::string_view whole(name);
  size_t at = whole.find(separator);
  if (at == std::string_view::npos) return {{}, whole};
  return {whole.substr(0, at), whole.substr(at + 1)};
}

struct Parse {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  char separator = kSeparator;
  bool stopped = false;
  bool dtd = false;

  // XML_FALSE makes the stop final, not a pause: XML_Parse then returns XML_STATUS_ERROR, and feed
  // returns false.
  void stop() { XML_StopParser(parser, XML_FALSE); }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& parse = *static_cast<Parse*>(data);
  if (!parse.handler->start(splitName(name, parse.separator),
                            XmlAttributes(attributes, parse.separator))) {
    parse.stopped = true;
    parse.stop();
  }
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  auto& parse = *static_cast<Parse*>(data);
  if (!parse.handler->end(splitName(name, parse.separator))) {
    parse.stopped = true;
    parse.stop();
  }
}

// expat may hand over one run of text in several calls, so a handler has to join the pieces
// itself.
void XMLCALL onText(void* data, const XML_Char* text, int length) {
  auto& parse = *static_cast<Parse*>(data);
  if (!parse.handler->text(std::string_view(text, static_cast<size_t>(length)))) {
    parse.stopped = true;
    parse.stop();
  }
}

void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto& parse = *static_cast<Parse*>(data);
  parse.dtd = true;
  parse.stop();
}

void XMLCALL onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                      const XML_Char*, const XML_Char*, const XML_Char*) {
  auto& parse = *static_cast<Parse*>(data);
  parse.dtd = true;
  parse.stop();
}

class Parser {
 public:
  Parser(XmlHandler& handler, XmlNames names) {
    if (names == XmlNames::Namespaces) {
      parse_.parser = XML_ParserCreateNS("UTF-8", kSeparator);
    } else {
      parse_.parser = XML_ParserCreate("UTF-8");
      parse_.separator = ':';
    }
    parse_.handler = &handler;
    if (parse_.parser == nullptr) throw std::bad_alloc();
    XML_SetUserData(parse_.parser, &parse_);
    XML_SetElementHandler(parse_.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parse_.parser, onText);
    XML_SetStartDoctypeDeclHandler(parse_.parser, onDoctype);
    XML_SetEntityDeclHandler(parse_.parser, onEntity);
    XML_SetParamEntityParsing(parse_.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }
  ~Parser() {
    if (parse_.parser != nullptr) XML_ParserFree(parse_.parser);
  }
  // expat holds the address of parse_ as its user data, and the destructor frees the parser: a
  // copy would free it twice.
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Feeds a piece (the last one with `final`); false once the parse has ended.
  bool feed(std::string_view piece, bool final) {
    // Runs once even for an empty piece, as the closing call has no bytes but must still end the
    // document. XML_Parse takes an int length, hence the parts: 2.5 GiB go as 1, 1 and 0.5, and
    // only the third can be `last`.
    do {
      size_t part = std::min<size_t>(piece.size(), size_t{1} << 30);
      bool last = final && part == piece.size();
      if (XML_Parse(parse_.parser, piece.data(), static_cast<int>(part), last) ==
          XML_STATUS_ERROR) {
        // Memory that ran out is no fault of the file; the parser is freed on the way.
        if (XML_GetErrorCode(parse_.parser) == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        failed_ = true;
        return false;
      }
      piece.remove_prefix(part);
    } while (!piece.empty());
    return true;
  }

  XmlResult result() const {
    // The order matters: a stop from a callback sets failed_ too, so testing that first would
    // report a DTD or a stopped handler as malformed.
    if (parse_.dtd) return {XmlResult::Status::Dtd, {}};
    if (parse_.stopped) return {XmlResult::Status::Stopped, {}};
    if (failed_) {
      XML_Error code = XML_GetErrorCode(parse_.parser);
      return {XmlResult::Status::Malformed,
              "line " + std::to_string(XML_GetCurrentLineNumber(parse_.parser)) + ": " +
                  XML_ErrorString(code)};
    }
    return {};
  }

 private:
  Parse parse_;
  bool failed_ = false;
};

}  // namespace

// The array runs name, value, name, value up to a null. The first match wins: with both `id` and
// `r:id` present, their order decides.
std::optional<std::string_view> XmlAttributes::get(std::string_view local) const {
  for (const char** pair = pairs_; *pair != nullptr; pair += 2) {
    if (splitName(pair[0], separator_).local == local) return std::string_view(pair[1]);
  }
  return std::nullopt;
}

std::optional<std::string_view> XmlAttributes::get(std::string_view space,
                                                   std::string_view local) const {
  for (const char** pair = pairs_; *pair != nullptr; pair += 2) {
    if (splitName(pair[0], separator_).is(space, local)) return std::string_view(pair[1]);
  }
  return std::nullopt;
}

XmlResult parseXmlEntry(ZipArchive& zip, std::string_view name, XmlHandler& handler,
                        XmlNames names) {
  Parser parser(handler, names);
  ZipStatus status =
      zip.read(name, [&](std::string_view piece) { return parser.feed(piece, false); });
  switch (status) {
    case ZipStatus::Read:
      // Only this call lets expat report elements left open or an empty entry; result() picks the
      // error up.
      parser.feed({}, true);
      return parser.result();
    // feed returns false for malformed XML and a DTD as well, so result() has to tell which it
    // was.
    case ZipStatus::Stopped:
      return parser.result();
    case ZipStatus::Missing:
      return {XmlResult::Status::Missing, {}};
    case ZipStatus::Encrypted:
      return {XmlResult::Status::Encrypted, {}};
    case ZipStatus::TooLarge:
      return {XmlResult::Status::TooLarge, {}};
    case ZipStatus::Damaged:
      break;
  }
  // The handler may already have taken content by now, since the size and CRC are settled only at
  // the entry's end.
  return {XmlResult::Status::Damaged, {}};
}

XmlResult parseXml(std::string_view xml, XmlHandler& handler, XmlNames names) {
  Parser parser(handler, names);
  parser.feed(xml, true);
  return parser.result();
}

}  // namespace mis
