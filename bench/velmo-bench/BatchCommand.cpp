// velmo-bench batch FILE.RAF [--copies N] [--format tiff16|tiff8|psd16|psd8|jpeg] [--threads N] [--keep DIR]
// Converts N copies (20 by default) of FILE.RAF through the batch runner
// (the batch dialog's engine: one document, a thread of its own) and the
// same copies one file at a time by "velmo-bench develop" (a process per
// file), both at full size into the same format (16-bit TIFF by default),
// and prints the files per second of each. The copies and outputs go to a
// temporary folder, removed at the end unless --keep names one.
#include "bench/velmo-bench/Commands.h"

#include "document/BatchConvert.h"
#include "document/VelmoDoc.h"
#include "platform/core/ParallelRows.h"
#include "platform/core/SettingsStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared for posix_spawn, which hands the current environment to each "velmo-bench develop"
// child.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ties a --format name to the document's output format, so the name can go to the child process
// and the value to the batch runner.
struct FormatChoice {
    const char* name;
    velmo::OutputFormat format;
    const char* extension;
};
// Found by exact name in Run; any other name ends the run with the usage message.
const FormatChoice kFormats[] = {{"psd16", velmo::OutputFormat::Psd16, ".PSD"},
                                 {"psd8", velmo::OutputFormat::Psd8, ".PSD"},
                                 {"tiff16", velmo::OutputFormat::Tiff16, ".TIF"},
                                 {"tiff8", velmo::OutputFormat::Tiff8, ".TIF"},
                                 {"jpeg", velmo::OutputFormat::Jpeg, ".JPG"}};

// Prints why and the usage to the error stream and returns 2, which Run passes on as the exit
// status, apart from the 1 of a failed copy or conversion.
int Usage(const char* why)
{
    std::fprintf(stderr, "velmo-bench batch: %s\n", why);
    std::fprintf(stderr, "usage: velmo-bench batch FILE.RAF [--copies N] [--format tiff16|tiff8|psd16|psd8|jpeg] "
                         "[--threads N] [--keep DIR]\n");
    return 2;
}

// The path of the running program, so each single-file run starts the same binary; when
// /proc/self/exe cannot be read, the bare name "velmo-bench" is returned.
std::string SelfPath()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("velmo-bench") : self.string();
}

// Runs the program with args, its output discarded; its exit status.
int RunQuietly(const std::vector<std::string>& args)
{
    // argv points into the strings of args, so args must outlive the spawn; the const_cast only
    // fits posix_spawn's parameter type, and the list must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so develop's stage timings do not mix with
    // this report; its error stream still reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno; any nonzero value counts as a
    // failed run.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // Blocks until this child ends, so the copies are developed strictly one after another.
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal gives -1, which the caller counts as a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int Run(const std::vector<std::string>& args)
{
    std::string input, keep, formatName = "tiff16";
    int copies = 20, threads = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given as the last argument has no value and falls through: "--copies" there
        // starts with '-', so it reaches the unexpected-argument branch.
        const bool hasValue = i + 1 < args.size();
        if (a == "--copies" && hasValue) {
            // atoi gives 0 for text that is not a number, so "--copies abc" is rejected by the
            // check below.
            copies = std::atoi(args[++i].c_str());
            if (copies < 1)
                return Usage("--copies needs a count of 1 or more");
        } else if (a == "--format" && hasValue) {
            formatName = args[++i];
        } else if (a == "--threads" && hasValue) {
            // 0 means "not given": then neither the child nor the batch runner is told a count,
            // and each uses its own default.
            threads = std::atoi(args[++i].c_str());
            if (threads < 1)
                return Usage("--threads needs a count of 1 or more");
        } else if (a == "--keep" && hasValue) {
            keep = args[++i];
        } else if (input.empty() && !a.empty() && a[0] != '-') {
            input = a;
        } else {
            return Usage(("unexpected argument '" + a + "'").c_str());
        }
    }
    if (input.empty())
        return Usage("a RAW file is needed");
    const FormatChoice* format = nullptr;
    for (const FormatChoice& f : kFormats)
        if (formatName == f.name)
            format = &f;
    if (format == nullptr)
        return Usage("unknown format");

    std::error_code ec;
    // Without --keep, the folder is named after this process id, so two runs at once do not share
    // files; with --keep, the given folder is used and left in place.
    fs::path work = keep.empty() ? fs::temp_directory_path() / ("velmo-bench-batch-" + std::to_string(::getpid()))
                                 : fs::path(keep);
    // Errors here are not checked; a missing folder shows up as a failed copy or failed
    // conversions.
    fs::create_directories(work / "single", ec);
    fs::create_directories(work / "batch", ec);
    std::vector<std::string> inputs;
    for (int i = 0; i < copies; ++i) {
        char name[32];
        // Numbered from 1 with four digits: i = 0 gives COPY0001.RAF, i = 19 gives COPY0020.RAF.
        std::snprintf(name, sizeof name, "COPY%04d.RAF", i + 1);
        const fs::path copy = work / name;
        // Overwriting lets a folder kept by an earlier run be used again.
        if (!fs::copy_file(input, copy, fs::copy_options::overwrite_existing, ec)) {
            std::fprintf(stderr, "velmo-bench batch: cannot copy %s to %s\n", input.c_str(), copy.c_str());
            return 1;
        }
        inputs.push_back(copy.string());
    }
    auto cleanUp = [&] {
        if (keep.empty())
            fs::remove_all(work, ec);
    };

    // One file at a time, a process each, as "velmo-bench develop" does it.
    const std::string self = SelfPath();
    int singleFailures = 0;
    auto start = Clock::now();
    for (const std::string& in : inputs) {
        const std::string out = (work / "single" / fs::path(in).filename()).string();
        // The child gets the format by name and parses it as the batch runner's format, so both
        // sides write the same kind of file.
        std::vector<std::string> cmd = {self, "develop", in, "-o", out, "--format", format->name};
        if (threads > 0) {
            cmd.push_back("--threads");
            cmd.push_back(std::to_string(threads));
        }
        // A failed spawn (-1) counts as a failure too, and its time stays in the total.
        if (RunQuietly(cmd) != 0)
            ++singleFailures;
    }
    // Covers process start-up, opening, development and writing for every copy.
    const double singleSeconds = Seconds(Clock::now() - start);

    // The batch runner over the same files, with the same defaults.
    velmo::InstallSettings(std::make_shared<velmo::MemorySettingsStore>());
    if (threads > 0)
        velmo::SetWorkerThreads(threads);
    int batchDone = 0, batchFailures = 0;
    double batchSeconds = 0;
    {
        // The document whose output settings the runner applies to the batch; its background
        // worker is stopped so that it does not compete for the cores.
        velmo::CVelmoDoc user;
        user.StopWorker();
        user.Output().SetFormat(format->format);
        // Keeps bit 8 and clears the size bits to 0, which is "full" in develop's size list: a
        // sizeMode of 11 becomes 8.
        user.Output().SetSizeMode(user.Output().Options().sizeMode & 8);
        // Output names then follow the input names instead of getting counted numbers.
        user.Output().SetIncrementFileNumber(false);
        velmo::BatchOptions options;
        options.outputDir = (work / "batch").string();
        velmo::BatchRunner runner;
        velmo::BatchRunner::Events events;
        // Called once per file; each file that is not Done is counted and printed to the error
        // stream.
        events.fileFinished = [&](const velmo::BatchFileResult& r) {
            if (r.outcome == velmo::BatchOutcome::Done)
                ++batchDone;
            else {
                ++batchFailures;
                std::fprintf(stderr, "Err:%s %s\n", r.input.c_str(), r.message.c_str());
            }
        };
        start = Clock::now();
        // Start returns at once and Wait blocks until every file is finished, so the time covers
        // the whole batch.
        runner.Start(user, inputs, options, events);
        runner.Wait();
        batchSeconds = Seconds(Clock::now() - start);
    }

    const int singleDone = copies - singleFailures;
    // Prints the thread count actually in effect, which is the default when --threads is absent.
    std::printf("%d copies of %s to %s at full size, %d threads\n", copies, input.c_str(), format->name,
                velmo::WorkerThreads());
    // Files per second counts only successful conversions, while ms/file divides the total time by
    // all copies, failed ones included.
    std::printf("develop one at a time  %8.2f s  %6.3f files/s  %8.1f ms/file  (%d done)\n", singleSeconds,
                singleDone / singleSeconds, 1000.0 * singleSeconds / copies, singleDone);
    std::printf("batch runner           %8.2f s  %6.3f files/s  %8.1f ms/file  (%d done)\n", batchSeconds,
                batchDone / batchSeconds, 1000.0 * batchSeconds / copies, batchDone);
    // A value below 1 means the batch runner took less time than one process per file.
    std::printf("batch / single per file %.3f\n", batchSeconds / singleSeconds);
    cleanUp();
    // Exit status 0 only when no run failed either way and the runner finished every copy.
    return singleFailures == 0 && batchFailures == 0 && batchDone == copies ? 0 : 1;
}

// Registered when the program starts, under the name "batch".
velmo::bench::RegisterCommand reg("batch",
                                  "FILE.RAF [--copies N] [--format tiff16|tiff8|psd16|psd8|jpeg] [--threads N] "
                                  "[--keep DIR]",
                                  &Run);

} // namespace
