#include "dialogs/arguments.h"

#include <string>
#include <string_view>

#include "build_commit.h"
#include "console/console.h"

namespace mis {

namespace {

constexpr std::string_view kUsage =
    "Usage: mis [--help | --version]\n"
    "Keeps a list of student records in a console dialog.\n"
    "\n"
    "Started without arguments, mis asks for everything on standard input: the\n"
    "list structure, the data file to load and a password. It can be driven\n"
    "from a script through a pipe.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the name and version and exit\n"
    "\n"
    "Exit status: 0 after \"4-Exit\", 1 when the input ends, 2 for a bad argument.\n"
    "The manual page mis(1) describes the menus and the data file.\n";

// "mis 1.0.0 (f22cab6)" from a git checkout, "mis 1.0.0" from a source tarball.
constexpr std::string_view kVersion =
    sizeof(MIS_COMMIT) > 1 ? "mis " MIS_VERSION " (" MIS_COMMIT ")\n" : "mis " MIS_VERSION "\n";

}  // namespace

int runArguments(std::span<const char* const> args, OutputSink& out, OutputSink& err) {
  std::string_view option = args.front();
  bool known = option == "--help" || option == "-h" || option == "--version";
  if (known && args.size() == 1) {
    out.write(option == "--version" ? kVersion : kUsage);
    return 0;
  }
  // The options take no operand, and the dialog takes no arguments at all.
  std::string_view bad = known ? std::string_view(args[1]) : option;
  err.write("mis: unexpected argument '" + std::string(bad) + "' (try 'mis --help')\n");
  return kUsageError;
}

}  // namespace mis
