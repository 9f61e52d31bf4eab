// A shared script writes only where its reader let it: new files, by plain name, in the output
// directory. A line naming anything else stops the run before anything happens, and nothing is
// written anywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the harness's binary on scripts placed in a small prepared directory tree, and judges each
// run by exit status, error text and a snapshot of that tree. Reader builds the tree. The snapshot
// from listing, which hashes file bytes read by contents, is taken after s.txt is written and
// before the binary starts, so the script itself never counts as a change. A refused script must
// leave the snapshot equal; an accepted one may add only its named outputs.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every entry below dir with its contents, so that a replaced file shows as well as a new one.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Names are relative to dir, for example "run/drawing.png", which lets the second test pick
    // entries by prefix.
    const std::string name = e.path().lexically_relative(dir).string();
    if (e.path().filename().string().starts_with(".std")) continue;  // the harness's captures of the output
    // symlink_status looks at the link itself, so a link replaced by a regular file changes its
    // entry even if the bytes read through it are the same.
    std::string what = std::to_string(static_cast<int>(e.symlink_status().type()));
    // is_regular_file follows links, hence the second condition: a link is recorded by type alone,
    // and its target is hashed only where it lies in the tree itself. The hash is only compared
    // with others from the same process, as std::hash promises no more than that.
    if (e.is_regular_file() && !e.is_symlink()) what += ":" + std::to_string(std::hash<std::string>{}(contents(e.path())));
    entries.push_back(name + ":" + what);
  }
  // Directory iteration has no specified order, so without sorting two snapshots of the same tree
  // could compare unequal.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The reader's directory: the run's own folder ("run") beside a folder it keeps ("kept"), which a
// link in the run's folder points into.
struct Reader {
  // Must stay declared before run and kept, whose initialisers dereference it; members are
  // initialised in declaration order.
  std::shared_ptr<const fs::path> top = make_run_dir();
  fs::path run = *top / "run", kept = *top / "kept";
  Reader() {
    fs::create_directories(run / "sub");
    fs::create_directories(kept);
    std::ofstream(kept / "notes.txt") << "the reader's notes";
    std::ofstream(run / "drawing.png") << "an older picture";
    fs::create_symlink(kept / "notes.txt", run / "link.png");
    // Nothing creates gone.json, so this link dangles. A check that follows links would report the
    // name as free, and writing through it would create a file in kept.
    fs::create_symlink(kept / "gone.json", run / "dangling.json");
  }
};

struct Refused {
  const char* what;
  std::string script;
  // Appended after the common arguments, to choose another output directory.
  std::vector<std::string> args;
  std::string message;  // after "s.txt:LINE: "
};

TEST(ScriptOutputs, a_line_naming_anything_but_a_new_plain_name_is_refused_before_anything_runs) {
  Reader reader;
  const std::string plain = " is not a plain file name (a script writes only new files, by name, into its output "
                            "directory \".\")";
  // For the absolute path, the expected message quotes the first 60 bytes followed by "..." and
  // the full length in bytes. The control byte is expected as the four visible characters \x1b,
  // not as the raw byte.
  const Refused cases[] = {
      {"an absolute path", "screenshot " + (reader.kept / "owned.png").string(), {},
       "screenshot: \"" + (reader.kept / "owned.png").string().substr(0, 60) + "...\" (" +
           std::to_string((reader.kept / "owned.png").string().size()) + " bytes)" + plain},
      {"a path above", "state ../kept/notes.txt", {}, "state: \"../kept/notes.txt\"" + plain},
      {"the folder above", "screenshot ..", {}, "screenshot: \"..\"" + plain},
      {"a folder below", "screenshot sub/x.png", {}, "screenshot: \"sub/x.png\"" + plain},
      {"a hidden name", "state .profile", {}, "state: \".profile\"" + plain},
      {"a control byte", "screenshot \"a\x1b.png\"", {}, "screenshot: \"a\\x1b.png\"" + plain},
      {"a symbolic link", "screenshot link.png", {},
       "screenshot: \"link.png\" is a symbolic link in \".\" (a script never writes through one)"},
      {"a link to nothing", "state dangling.json", {},
       "state: \"dangling.json\" is a symbolic link in \".\" (a script never writes through one)"},
      {"an existing file", "screenshot drawing.png", {},
       "screenshot: \"drawing.png\" already exists in \".\" (a script never replaces a file)"},
      {"an existing folder", "state sub", {}, "state: \"sub\" already exists in \".\" (a script never replaces a file)"},
      {"a name written twice", "screenshot a.png\nwait 1s\nstate a.png", {},
       "state: \"a.png\" is written by line 2 already"},
      {"a missing output directory", "screenshot a.png", {"--output-dir", "nowhere"},
       "screenshot: the output directory \"nowhere\": No such file or directory"},
      {"a file as the output directory", "screenshot a.png", {"--output-dir", "drawing.png"},
       "screenshot: the output directory \"drawing.png\": Not a directory"},
  };
  for (const Refused& c : cases) {
    std::ofstream(*reader.top / "s.txt", std::ios::binary) << "wait 1s\n" << c.script << "\nwait 1s\n";
    const std::vector<std::string> before = listing(*reader.top);
    // The final screenshot is requested on the command line, so a refused run that still wrote
    // end.png would show up in the listing.
    std::vector<std::string> args = {"--headless", "--script", "../s.txt", "--screenshot", "end.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_binary_in(std::make_shared<const fs::path>(reader.run), args);
    EXPECT_EQ(r.status, 2) << c.what;
    const int line = c.what == std::string("a name written twice") ? 4 : 2;
    EXPECT_THAT(r.err, HasSubstr("../s.txt:" + std::to_string(line) + ": " + c.message)) << c.what;
    EXPECT_EQ(listing(*reader.top), before) << c.what << ": something was written";
  }
  EXPECT_EQ(contents(reader.kept / "notes.txt"), "the reader's notes");
}

// An input record passed on with a line added to write over the reader's files: refused whole;
// without it, the record's own outputs land in the output directory and nowhere else.
TEST(ScriptOutputs, a_shared_record_replayed_writes_only_into_the_output_directory) {
  Reader reader;
  fs::create_directories(reader.run / "out");
  // The link has to be inside out, because the runs below use that as their output directory; the
  // one Reader makes sits a level higher.
  fs::create_symlink(reader.kept / "notes.txt", reader.run / "out" / "link.png");
  const std::string record = "seed 7\nwait 3s\nkey r\nwait 200ms\nmove 300 200\npress left\nwait 100ms\n"
                             "move 360 260\nwait 100ms\nrelease left\nwait 200ms\nscreenshot step.png\n"
                             "state step.json\nwait 200ms\n";
  for (const std::string& hostile : std::vector<std::string>{"screenshot ../kept/notes.txt\n", "state link.png\n",
                                     "screenshot " + (reader.kept / "notes.txt").string() + "\n"}) {
    // The added line comes last, after the record's own screenshot and state lines, so an
    // unchanged listing also shows that those earlier outputs were held back.
    std::ofstream(*reader.top / "s.txt", std::ios::binary) << record << hostile;
    const std::vector<std::string> before = listing(*reader.top);
    RunResult r = run_binary_in(std::make_shared<const fs::path>(reader.run),
                                {"--headless", "--script", "../s.txt", "--output-dir", "out"});
    EXPECT_EQ(r.status, 2) << hostile;
    EXPECT_EQ(listing(*reader.top), before) << hostile << ": something was written";
  }
  std::ofstream(*reader.top / "s.txt", std::ios::binary) << record;
  // A fresh snapshot is needed because s.txt has just lost its added line and so hashes
  // differently from the one in the loop.
  const std::vector<std::string> before = listing(*reader.top);
  RunResult r = run_binary_in(std::make_shared<const fs::path>(reader.run),
                              {"--headless", "--script", "../s.txt", "--output-dir", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> after = listing(*reader.top);
  // Drops entries such as "run/out/step.png:..." so that the rest can be compared whole. The
  // prefix would also hide another step.* file, and the two expected ones are checked by name
  // below.
  std::erase_if(after, [](const std::string& e) { return e.starts_with("run/out/step."); });
  EXPECT_EQ(after, before) << "only the record's two files are new";
  EXPECT_TRUE(fs::is_regular_file(reader.run / "out" / "step.png"));
  EXPECT_TRUE(fs::is_regular_file(reader.run / "out" / "step.json"));
  EXPECT_EQ(contents(reader.kept / "notes.txt"), "the reader's notes");
}

}  // namespace
}  // namespace e2e
