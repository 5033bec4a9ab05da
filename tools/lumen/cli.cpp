/*
 * run() hands the arguments to dispatch(), which picks a command function by the first word. Each
 * command parses its words with parseCommandLine and checks them, and any file, before the bars
 * are opened. It then resolves the bar words through namedBars and calls the device library once
 * per bar in the named order. Problems surface as UsageError (status 2, with a hint to --help) or
 * Failure (status 1), caught only in run().
 */
#include "cli.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "arguments.h"
#include "bars.h"
#include "lumen-lib/lumen-lib.h"
#include "sequence_file.h"
#include "stream_row.h"

namespace lumen_tool {
namespace {

// Wrong use: the message, then a pointer to --help; exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The command could not be done; exit status 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr char kHelp[] =
    "Usage: lumen [--help | --version]\n"
    "       lumen COMMAND [ARGUMENT] BAR... [OPTION]...\n"
    "\n"
    "Works on the bars directly: stop lumend first if it drives the same bars.\n"
    "BAR is a bar's serial (1 to 8 hexadecimal digits, as `lumen list` shows it) or\n"
    "\"all\" for every bar, in path order.\n"
    "\n"
    "Commands:\n"
    "  list                        show each bar: name, serial, saved brightness, colour\n"
    "  name TEXT BAR...            store a name of at most 26 characters\n"
    "  brightness PERCENT BAR...   store the saved brightness, 1 to 100\n"
    "  color COLOR BAR...          show a colour: 3, 6, 24 or 48 hexadecimal digits\n"
    "                              (one value per channel, or per LED and channel)\n"
    "      --brightness PERCENT    at this brightness (default 100)\n"
    "  start BAR...                start the embedded animation\n"
    "  stop BAR...                 stop the embedded animation\n"
    "  download FILE BAR           write the bar's stored sequence to FILE\n"
    "      --active                read only the active slots\n"
    "  upload FILE BAR...          store the sequence in FILE and start it; with several\n"
    "                              bars each takes its own device block, in order\n"
    "      --active                write only the active looping slots\n"
    "  stream FILE BAR...          play the sequence in FILE live, the bars in step,\n"
    "                              until interrupted\n"
    "      --brightness PERCENT    at this brightness (default 100)\n"
    "      --passes COUNT          stop after COUNT passes of the loop\n"
    "\n"
    "Exit status: 0 done, 1 failed (missing bar, unreadable or refused file), 2 bad usage.\n";

// The words of one command: positional arguments and the options it allows.
struct CommandLine {
    // Positional words in the order typed; for most commands the first is the leading argument and
    // the rest name bars.
    std::vector<std::string> words;
    bool active = false;
    // Raw option text, checked later by the command, so a bad value is reported against its own
    // option.
    std::optional<std::string> brightness;
    std::optional<std::string> passes;
};

CommandLine parseCommandLine(const std::string& command, const std::vector<std::string>& args,
                             bool allowActive, bool allowBrightness, bool allowPasses) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Consumes the next argument as the option's value even when it starts with '-', so
        // `--brightness --passes` sets brightness to "--passes".
        const auto value = [&](std::optional<std::string>& into) {
            if (i + 1 == args.size())
                throw UsageError(word + " needs a value");
            into = args[++i];
        };
        if (word == "--active" && allowActive) {
            line.active = true;
        } else if (word == "--brightness" && allowBrightness) {
            value(line.brightness);
        } else if (word == "--passes" && allowPasses) {
            value(line.passes);
        } else if (word.size() > 1 && word[0] == '-') {
            throw UsageError("unknown option " + word + " for " + command);
        } else {
            line.words.push_back(word);
        }
    }
    return line;
}

unsigned char percent(const std::optional<std::string>& text) {
    long value = 100;
    // An absent option gives 100; a present one must be 1 to 100, so "0" and "150" are both usage
    // errors.
    if (text && !readNumber(*text, 1, 100, value)) {
        throw UsageError("brightness must be a number from 1 to 100: " + *text);
    }
    return static_cast<unsigned char>(value);
}

// The bars named by `words` ("all" for every bar); each at most once.
std::vector<const Bar*> namedBars(const Bars& bars, const std::vector<std::string>& words) {
    std::vector<const Bar*> named;
    // Duplicates are found by pointer, so "all" followed by a serial fails, as does one serial in
    // two spellings such as ab and 000000AB.
    const auto add = [&](const Bar* bar) {
        for (const Bar* other : named) {
            if (other == bar)
                throw UsageError("bar " + bar->serial + " is named twice");
        }
        named.push_back(bar);
    };
    for (const std::string& word : words) {
        std::string serial;
        if (word == "all") {
            // A serial with no bar behind it is a Failure, as is "all" with nothing plugged in; a
            // malformed serial is a UsageError.
            if (bars.all().empty())
                throw Failure("no bars found");
            for (const Bar& bar : bars.all())
                add(&bar);
        } else if (!readSerial(word, serial)) {
            throw UsageError("not a bar serial: " + word);
        } else if (const Bar* bar = bars.find(serial)) {
            add(bar);
        } else {
            throw Failure("no bar with serial " + serial);
        }
    }
    return named;
}

// The bar words, after the command's one leading argument when it has one (`leading`
// names it); checked before any bar is touched.
std::vector<std::string> barWords(const CommandLine& line, const char* leading = nullptr) {
    // With a leading argument, zero words means it is missing and one word means no bar: `name
    // Kitchen` gives one word, equal to `first`, and so "name at least one bar".
    const std::size_t first = leading != nullptr ? 1 : 0;
    if (line.words.size() < first)
        throw UsageError(std::string("missing ") + leading);
    if (line.words.size() == first)
        throw UsageError("name at least one bar");
    return {line.words.begin() + static_cast<std::ptrdiff_t>(first), line.words.end()};
}

int listCommand(const std::vector<std::string>& args) {
    // Any positional word is refused before the bars are opened.
    if (!parseCommandLine("list", args, false, false, false).words.empty()) {
        throw UsageError("list takes no arguments");
    }
    Bars bars;
    if (bars.all().empty())
        throw Failure("no bars found");
    bool first = true;
    for (const Bar& bar : bars.all()) {
        // A blank line separates bars; lines end in CR LF.
        std::printf("%sPath: %s\r\n", first ? "" : "\r\n", bar.path.c_str());
        showInfo(bar.handle);
        first = false;
    }
    return 0;
}

int nameCommand(const std::vector<std::string>& args) {
    const CommandLine line = parseCommandLine("name", args, false, false, false);
    const std::vector<std::string> words = barWords(line, "TEXT");
    // The name is checked for length and control bytes before any bar is opened, so a bad name
    // changes no bar.
    std::string name = line.words[0];
    if (name.size() > 26)
        throw UsageError("a name has at most 26 characters: " + name);
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            throw UsageError("a name holds no control characters");
    }
    Bars bars;
    for (const Bar* bar : namedBars(bars, words))
        setName(bar->handle, name.data());
    return 0;
}

int brightnessCommand(const std::vector<std::string>& args) {
    const CommandLine line = parseCommandLine("brightness", args, false, false, false);
    const std::vector<std::string> words = barWords(line, "PERCENT");
    const unsigned char brightness = percent(line.words[0]);
    Bars bars;
    for (const Bar* bar : namedBars(bars, words))
        setBrightness(bar->handle, brightness);
    return 0;
}

int colorCommand(const std::vector<std::string>& args) {
    const CommandLine line = parseCommandLine("color", args, false, true, false);
    const std::vector<std::string> words = barWords(line, "COLOR");
    std::string colour = line.words[0];
    if (!isColour(colour)) {
        throw UsageError("a colour has 3, 6, 24 or 48 hexadecimal digits: " + colour);
    }
    const unsigned char brightness = percent(line.brightness);
    // The colour is converted once and the same bytes go to every named bar; the buffer is owned
    // here and freed with delete[].
    const std::unique_ptr<unsigned char[]> bytes(makeColor(colour.data(), true));
    Bars bars;
    for (const Bar* bar : namedBars(bars, words))
        setColor(bar->handle, bytes.get(), brightness);
    return 0;
}

int playbackCommand(const std::string& command, const std::vector<std::string>& args) {
    // No option is allowed and there is no leading argument, so every word names a bar.
    const CommandLine line = parseCommandLine(command, args, false, false, false);
    const std::vector<std::string> words = barWords(line);
    Bars bars;
    for (const Bar* bar : namedBars(bars, words)) {
        (command == "start" ? start : stop)(bar->handle);
    }
    return 0;
}

int downloadCommand(const std::vector<std::string>& args) {
    const CommandLine line = parseCommandLine("download", args, true, false, false);
    const std::vector<std::string> words = barWords(line, "FILE");
    // "all" is refused even with a single bar plugged in, since a download reads exactly one bar.
    if (words.size() != 1 || words[0] == "all")
        throw UsageError("download reads one bar");
    Bars bars;
    const Bar* bar = namedBars(bars, words).front();
    // Eighty zeroed lines of 41 bytes each receive the download; create() runs first so an
    // unwritable path fails before the bar is read.
    SequenceLines file(80, 41);
    std::string error;
    if (!file.create(line.words[0], error)) {
        throw Failure("cannot write " + line.words[0] + ": " + error);
    }
    download(bar->handle, file.data(), file.width(), file.count(), line.active);
    if (!file.write(error))
        throw Failure("cannot write " + line.words[0] + ": " + error);
    return 0;
}

// Reads the file or throws Failure; upload uses it for its lines and stream only as an early
// check.
SequenceLines readable(const std::string& path) {
    SequenceLines file(0, 0);
    std::string error;
    if (!file.read(path, error))
        throw Failure("cannot read " + path + ": " + error);
    return file;
}

int uploadCommand(const std::vector<std::string>& args) {
    const CommandLine line = parseCommandLine("upload", args, true, false, false);
    const std::vector<std::string> words = barWords(line, "FILE");
    SequenceLines file = readable(line.words[0]);
    Bars bars;
    const std::vector<const Bar*> named = namedBars(bars, words);
    // Each bar gets its index in the named list as its device block and the list length as the
    // total: `upload f.txt all` with three bars sends ids 0, 1, 2 with total 3.
    const auto total = static_cast<unsigned char>(named.size());
    for (std::size_t id = 0; id < named.size(); ++id) {
        // A refused upload stops the loop with Failure; bars earlier in the list have already been
        // written.
        if (upload(named[id]->handle, file.data(), line.active, static_cast<unsigned char>(id),
                   total, true) != 0) {
            throw Failure(line.words[0] + " was not uploaded");
        }
    }
    return 0;
}

int streamCommand(const std::vector<std::string>& args) {
    const CommandLine line = parseCommandLine("stream", args, false, true, true);
    const std::vector<std::string> words = barWords(line, "FILE");
    const unsigned char brightness = percent(line.brightness);
    std::optional<unsigned int> passes;
    if (line.passes) {
        long count = 0;
        // Passes run from 1 to 1000000; without --passes the stream runs until interrupted.
        if (!readNumber(*line.passes, 1, 1000000, count)) {
            throw UsageError("passes must be a number from 1 to 1000000: " + *line.passes);
        }
        passes = static_cast<unsigned int>(count);
    }
    // The result is discarded: streamRow reads the file by name itself, so this only turns an
    // unreadable file into a Failure before the bars are opened.
    readable(line.words[0]);
    Bars bars;
    const std::vector<const Bar*> named = namedBars(bars, words);
    // Ids and the total travel as unsigned char, which holds at most 255.
    if (named.size() > 255)
        throw UsageError("at most 255 bars stream together");
    streamRow(named, line.words[0], brightness, passes);
    return 0;
}

int dispatch(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        throw UsageError("no command given");
    const std::string& command = arguments[0];
    // The command word is dropped, so each command function sees only its own arguments.
    const std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    if (command == "--help" || command == "-h") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "--version") {
        lumen_lib_version();
        lumen_version();
        return 0;
    }
    if (command == "list")
        return listCommand(args);
    if (command == "name")
        return nameCommand(args);
    if (command == "brightness")
        return brightnessCommand(args);
    if (command == "color")
        return colorCommand(args);
    if (command == "start" || command == "stop")
        return playbackCommand(command, args);
    if (command == "download")
        return downloadCommand(args);
    if (command == "upload")
        return uploadCommand(args);
    if (command == "stream")
        return streamCommand(args);
    throw UsageError("unknown command " + command);
}

}  // namespace

// Only UsageError and Failure are caught; other exceptions leave run().
int run(const std::vector<std::string>& arguments) {
    try {
        return dispatch(arguments);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "lumen: %s\nTry 'lumen --help'.\n", error.what());
        return 2;
    } catch (const Failure& error) {
        std::fprintf(stderr, "lumen: %s\n", error.what());
        return 1;
    }
}

}  // namespace lumen_tool
