// An XML part of a workbook parsed as it inflates, with expat's streaming
// callbacks: no tree of the document is ever built, so memory follows what
// the reader keeps, not the size of the part. A DTD is refused outright (no
// workbook has one, and entities are how XML is made to explode).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/zip_archive.h"

namespace mis {

// How names are told apart: by their namespaces' URIs, or, where the local
// names alone say enough and time counts (a sheet of 100,000 rows), by
// their local names, the prefix kept as it is written.
enum class XmlNames { Namespaces, Local };

// An element's or attribute's name: its namespace's URI (empty for none;
// with XmlNames::Local, its prefix) and its local name.
struct XmlName {
  std::string_view space;
  std::string_view local;
  bool is(std::string_view wantedSpace, std::string_view wantedLocal) const {
    return local == wantedLocal && space == wantedSpace;
  }
};

class XmlAttributes {
 public:
  XmlAttributes(const char** pairs, char separator) : pairs_(pairs), separator_(separator) {}
  // The value of the attribute of that local name in any namespace.
  std::optional<std::string_view> get(std::string_view local) const;
  // ... in that namespace only.
  std::optional<std::string_view> get(std::string_view space, std::string_view local) const;

 private:
  const char** pairs_;
  char separator_;
};

// Each callback returns false to stop the parse.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual bool start(XmlName name, const XmlAttributes& attributes) = 0;
  virtual bool end(XmlName name) = 0;
  virtual bool text(std::string_view text) = 0;
};

struct XmlResult {
  enum class Status {
    Parsed,
    Stopped,    // a callback returned false
    Malformed,  // no well-formed XML; `detail` says where and why
    Dtd,        // a DOCTYPE, refused
    Missing,
    Damaged,
    Encrypted,
    TooLarge,
  };
  Status status = Status::Parsed;
  std::string detail;
};

// Parses the zip entry `name` into `handler` as it inflates.
XmlResult parseXmlEntry(ZipArchive& zip, std::string_view name, XmlHandler& handler,
                        XmlNames names = XmlNames::Namespaces);
// Parses XML held whole.
XmlResult parseXml(std::string_view xml, XmlHandler& handler,
                   XmlNames names = XmlNames::Namespaces);

}  // namespace mis
