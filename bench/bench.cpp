// The benchmark: varuroru against glibc's iconv program, with cat and a
// getc/putc byte copy as floors, on the same generated files in both
// directions; and, for Russian text into code page 437, which lacks every
// letter of it, against ICU's uconv, the one peer that writes the same
// escapes and reads them back.
//
// Each round runs every command once, in turn, so that a slow spell of the
// machine falls on all of them alike; the figures are medians over the
// rounds. The rounds run twice: with the output to /dev/null, where every
// command still makes all of its write calls but nobody pays for copying
// the text into the page cache, a cost that is the same for every command
// and blurs the comparison; then with the output to a file in the data
// directory, as a user's run writes it. The summary gives the ratios of
// the times, lower is faster for varuroru.
//
// Peak memory is read separately, one run per command, as the high-water
// mark of the process's own resident set at its exit (VmHWM, seen through
// ptrace). The rusage figure of wait4 can't serve: it includes whatever the
// forking parent had resident, and this program is bigger than varuroru.
//
// With --baseline DIR it also times the varuroru of another build, DIR
// (another commit's, say), in the same rounds, and gives today's time
// over its time, run by run: a regression shows as a ratio above 1 in the
// run it hit. DIR/varuroru-untraced serves the runs of escapes where DIR
// has one; a baseline whose output differs from today's in a run is left
// out of that run, and the bench says so.
//
// Before anything is timed, each conversion's output is compared with its
// peer's: the generated texts hold no backslash, and only characters both
// code pages have or, into 437, escapes both write alike, so the two must
// agree byte for byte. The escape runs take the program built without the
// trace, whose lines the way back would otherwise write among the text.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long largeSize = 100 * 1000 * 1000;
constexpr long smallSize = 1000 * 1000;
constexpr long escapesSize = 30 * 1000 * 1000;

// splitmix64: a fixed seed gives the same text on every machine.
std::uint64_t nextRandom(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

unsigned below(std::uint64_t& state, unsigned bound)
{
    return static_cast<unsigned>(nextRandom(state) % bound);
}

// Letters of Czech, Slovak and Polish text that code page 852 holds.
const char* const latin2Letters[] = {
    "č", "ř", "ž", "ą", "ł", "ś", "ě", "š", "ů", "ý", "á", "í", "é", "ó", "ň",
    "ť", "ď", "ę", "ć", "ń", "ź", "ż", "ľ", "ő", "Č", "Ř", "Ž", "Š", "Ł", "Ś",
};
const char* const cyrillicLetters[] = {
    "а", "б", "в", "г", "д", "е", "ё", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
    "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
};
const char* const cyrillicCapitals[] = {
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К", "Л", "М", "Н", "О", "П", "Р", "С", "Т",
};

enum class Text { latin2, russian };

// Words of 1..10 letters in lines of at most 72 bytes, with commas and full
// stops. Latin-2 text: ASCII letters, about 2 % of them replaced by one of
// latin2Letters. Russian text: Cyrillic letters only. Never a backslash.
bool generateText(Text kind, long size, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::uint64_t state = kind == Text::latin2 ? 852 : 866;
    std::string line;
    long written = 0;
    bool sentenceStart = true;
    while (written < size) {
        std::string word;
        unsigned letters = 1 + below(state, 10);
        for (unsigned i = 0; i < letters; ++i) {
            if (kind == Text::latin2) {
                if (below(state, 100) < 2)
                    word += latin2Letters[below(state, std::size(latin2Letters))];
                else
                    word += static_cast<char>((sentenceStart && i == 0 ? 'A' : 'a') + below(state, 26));
            } else if (sentenceStart && i == 0) {
                word += cyrillicCapitals[below(state, std::size(cyrillicCapitals))];
            } else {
                word += cyrillicLetters[below(state, std::size(cyrillicLetters))];
            }
        }
        unsigned mark = below(state, 16);
        sentenceStart = mark == 0;
        if (mark == 0) word += '.';
        if (mark == 1) word += ',';
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), file);
            written += static_cast<long>(line.size());
            line.clear();
        } else if (!line.empty()) {
            line += ' ';
        }
        line += word;
    }
    return std::fclose(file) == 0;
}

long fileSize(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

bool sameContents(const std::string& a, const std::string& b)
{
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa != nullptr && fb != nullptr;
    static char bufferA[1 << 16], bufferB[1 << 16];
    while (same) {
        std::size_t na = std::fread(bufferA, 1, sizeof bufferA, fa);
        std::size_t nb = std::fread(bufferB, 1, sizeof bufferB, fb);
        if (na != nb || std::memcmp(bufferA, bufferB, na) != 0) same = false;
        if (na == 0) break;
    }
    if (fa != nullptr) std::fclose(fa);
    if (fb != nullptr) std::fclose(fb);
    return same;
}

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void execInChild(const std::vector<std::string>& words, const std::string& outputPath)
{
    int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0 || dup2(output, 1) < 0) _exit(126);
    close(output);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Wall time of one run, or a negative value if it failed.
double timeRun(const std::vector<std::string>& words, const std::string& outputPath)
{
    double start = now();
    pid_t child = fork();
    if (child == 0) execInChild(words, outputPath);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    double seconds = now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

long statusField(pid_t pid, const char* field)
{
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return -1;
    char line[256];
    long value = -1;
    std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') value = std::atol(line + length + 1);
    std::fclose(status);
    return value;
}

// Peak resident set of one run in kB, taken at its exit; -1 if unknown.
long peakMemory(const std::vector<std::string>& words, const std::string& outputPath)
{
    pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        execInChild(words, outputPath);
    }
    if (child < 0) return -1;
    int status = 0;
    long peak = -1;
    waitpid(child, &status, 0);
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC));
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            peak = statusField(child, "VmHWM");
        else if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_EXEC << 8)))
            signal = WSTOPSIG(status);
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    return peak;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Command {
    std::string name;
    std::vector<std::string> words;
    std::vector<double> seconds[2];  // to /dev/null, to a file
    long peak;
};

struct Conversion {
    std::string title;
    std::string input;
    std::vector<Command> commands;  // varuroru, its peer, cat, bytecopy, and the baseline's varuroru if any
};

// The place of the baseline's command in a conversion's commands.
constexpr std::size_t baselinePlace = 4;

void usage()
{
    std::fputs("usage: varuroru-bench [--rounds N] [--baseline DIR] VARURORU VARURORU-UNTRACED BYTECOPY DATADIR\n",
               stderr);
    std::exit(2);
}

bool isExecutable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    int rounds = 7;
    std::string baselineDir;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc)
            baselineDir = argv[++i];
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 4 || rounds < 1) usage();
    const std::string varuroru = positional[0], untraced = positional[1], bytecopy = positional[2],
                      data = positional[3];
    const bool withBaseline = !baselineDir.empty();
    const std::string baseline = baselineDir + "/varuroru";
    const std::string baselineUntraced =
        isExecutable(baselineDir + "/varuroru-untraced") ? baselineDir + "/varuroru-untraced" : baseline;
    if (withBaseline && !isExecutable(baseline)) {
        std::fprintf(stderr, "no program %s to time beside today's\n", baseline.c_str());
        return 1;
    }
    mkdir(data.c_str(), 0755);
    const std::string sinks[2] = {"/dev/null", data + "/out"};
    const std::string& sink = sinks[0];

    std::fprintf(stderr, "generating inputs in %s\n", data.c_str());
    const std::string latin2 = data + "/latin2.txt", russian = data + "/russian.txt";
    const std::string latin2Small = data + "/latin2-1m.txt";
    const std::string cp852 = data + "/latin2.852", cp866 = data + "/russian.866";
    const std::string cp852Small = data + "/latin2-1m.852";
    const std::string russianEscapes = data + "/russian-30m.txt", russianSmall = data + "/russian-1m.txt";
    const std::string cp437Escapes = data + "/russian-1m.437";
    if (!generateText(Text::latin2, largeSize, latin2) || !generateText(Text::russian, largeSize, russian) ||
        !generateText(Text::latin2, smallSize, latin2Small) || !generateText(Text::russian, escapesSize, russianEscapes) ||
        !generateText(Text::russian, smallSize, russianSmall)) {
        std::fputs("can't write the inputs\n", stderr);
        return 1;
    }
    if (timeRun({"iconv", "-f", "UTF-8", "-t", "CP852", latin2}, cp852) < 0 ||
        timeRun({"iconv", "-f", "UTF-8", "-t", "CP866", russian}, cp866) < 0 ||
        timeRun({"iconv", "-f", "UTF-8", "-t", "CP852", latin2Small}, cp852Small) < 0) {
        std::fputs("iconv could not make the code page inputs\n", stderr);
        return 1;
    }
    // uconv reads escapes back through a transliterator, some hundred
    // times slower than the rest: the way back starts from 1 MB of text.
    if (timeRun({untraced, "437", russianSmall}, cp437Escapes) < 0) {
        std::fputs("varuroru could not make the input of escapes\n", stderr);
        return 1;
    }

    std::vector<Conversion> conversions;
    auto add = [&](const char* title, const std::string& input, bool escapes, std::vector<std::string> ours,
                   std::vector<std::string> theirs) {
        ours.push_back(input);
        theirs.push_back(input);
        std::vector<std::string> before = ours;
        ours.insert(ours.begin(), escapes ? untraced : varuroru);
        before.insert(before.begin(), escapes ? baselineUntraced : baseline);
        conversions.push_back(Conversion{title, input,
                                         {{"varuroru", ours, {}, -1},
                                          {theirs.front(), theirs, {}, -1},
                                          {"cat", {"cat", input}, {}, -1},
                                          {"bytecopy", {bytecopy, input}, {}, -1}}});
        if (withBaseline) conversions.back().commands.push_back({"baseline", before, {}, -1});
    };
    add("UTF-8 -> CP852, Latin-2 text", latin2, false, {"852"}, {"iconv", "-f", "UTF-8", "-t", "CP852"});
    add("UTF-8 -> CP866, Russian text", russian, false, {"866"}, {"iconv", "-f", "UTF-8", "-t", "CP866"});
    add("CP852 -> UTF-8, Latin-2 text", cp852, false, {"-r", "852"}, {"iconv", "-f", "CP852", "-t", "UTF-8"});
    add("CP866 -> UTF-8, Russian text", cp866, false, {"-r", "866"}, {"iconv", "-f", "CP866", "-t", "UTF-8"});
    add("UTF-8 -> CP437, Russian text, all escapes", russianEscapes, true, {"437"},
        {"uconv", "-f", "UTF-8", "-t", "ibm-437", "--callback", "escape-java"});
    add("CP437 -> UTF-8, all escapes", cp437Escapes, true, {"-r", "437"},
        {"uconv", "-f", "ibm-437", "-t", "UTF-8", "-x", "Hex-Any/Java"});

    std::fputs("checking varuroru's output against its peers'\n", stderr);
    bool agree = true;
    for (Conversion& c : conversions) {
        std::string ours = data + "/varuroru.out", theirs = data + "/peer.out";
        bool ran = timeRun(c.commands[0].words, ours) >= 0 && timeRun(c.commands[1].words, theirs) >= 0;
        if (!ran || !sameContents(ours, theirs)) {
            std::fprintf(stderr, "  %s: outputs differ\n", c.title.c_str());
            agree = false;
        }
        if (c.commands.size() > baselinePlace &&
            (timeRun(c.commands[baselinePlace].words, theirs) < 0 || !sameContents(ours, theirs))) {
            std::fprintf(stderr, "  %s: the baseline's output differs from today's; it is not timed here\n",
                         c.title.c_str());
            c.commands.pop_back();
        }
        unlink(ours.c_str());
        unlink(theirs.c_str());
    }
    if (!agree) return 1;

    for (int to = 0; to < 2; ++to)
        for (int round = 0; round < rounds; ++round) {
            std::fprintf(stderr, "round %d of %d, output to %s\n", round + 1, rounds, sinks[to].c_str());
            for (Conversion& c : conversions)
                for (Command& command : c.commands) {
                    double seconds = timeRun(command.words, sinks[to]);
                    if (seconds < 0) {
                        std::fprintf(stderr, "%s failed\n", command.name.c_str());
                        return 1;
                    }
                    command.seconds[to].push_back(seconds);
                }
        }
    unlink(sinks[1].c_str());
    for (Conversion& c : conversions)
        for (Command& command : c.commands) command.peak = peakMemory(command.words, sink);
    long smallPeak = peakMemory({varuroru, "852", latin2Small}, sink);
    long smallReversePeak = peakMemory({varuroru, "-r", "852", cp852Small}, sink);

    std::printf("Medians of %d alternating rounds; MB = 10^6 bytes of input.\n", rounds);
    for (int to = 0; to < 2; ++to) {
        std::printf("\nOutput to %s\n\n", to == 0 ? "/dev/null" : "a file");
        for (const Conversion& c : conversions) {
            double megabytes = static_cast<double>(fileSize(c.input)) / 1e6;
            std::printf("%s (%.1f MB)\n", c.title.c_str(), megabytes);
            for (const Command& command : c.commands) {
                double seconds = median(command.seconds[to]);
                std::printf("  %-9s %8.1f MB/s  %7.3f s  peak %7ld kB\n", command.name.c_str(), megabytes / seconds,
                            seconds, command.peak);
            }
        }
        std::printf("\n| run (output to %s) | peer | varuroru / peer | varuroru / getc-putc byte copy | varuroru / cat |%s\n",
                    to == 0 ? "/dev/null" : "a file", withBaseline ? " varuroru / baseline |" : "");
        std::printf("|---|---|---:|---:|---:|%s\n", withBaseline ? "---:|" : "");
        for (const Conversion& c : conversions) {
            double ours = median(c.commands[0].seconds[to]);
            std::printf("| %s | %s | %.2f | %.2f | %.2f |", c.title.c_str(), c.commands[1].name.c_str(),
                        ours / median(c.commands[1].seconds[to]), ours / median(c.commands[3].seconds[to]),
                        ours / median(c.commands[2].seconds[to]));
            if (c.commands.size() > baselinePlace)
                std::printf(" %.2f |", ours / median(c.commands[baselinePlace].seconds[to]));
            else if (withBaseline)
                std::printf(" — |");
            std::printf("\n");
        }
    }
    std::printf("\nvaruroru peak memory, 1 MB vs 100 MB input: forward %ld kB vs %ld kB, reverse %ld kB vs %ld kB\n",
                smallPeak, conversions[0].commands[0].peak, smallReversePeak, conversions[2].commands[0].peak);
    return 0;
}
