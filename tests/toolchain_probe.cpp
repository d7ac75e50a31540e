// SPDX-License-Identifier: MIT
#include "toolchain_probe.h"

#include "files.h"
#include "process.h"
#include "scratch.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// The program that a compiler makes of a source, with the flags given, in a
// folder of the caller's; empty where it could not.
fs::path built(const std::string& compiler, const fs::path& folder, const std::string& source,
               const std::vector<std::string>& flags = {})
{
    // The names are fixed, so a second call in the same folder writes over the source and the
    // program of the first.
    writeFile(folder / "probe.cpp", source);
    const fs::path program = folder / "probe";
    // Only the exit status tells the outcome: a refused flag, an #error and a failed link all come
    // back as the same empty path.
    const Outcome compiled = run(joined(joined({compiler}, flags),
                                        {(folder / "probe.cpp").string(), "-o", program.string()}));
    return compiled.status == 0 ? program : fs::path();
}

} // namespace

bool compilerTakes(const std::string& compiler, const std::string& flag)
{
    // The folder must outlive the call to built; the program goes with it on return, and only the
    // answer is kept.
    const ScratchFolder scratch;
    return !built(compiler, scratch.path(), "int main() { return 0; }\n", {"-Werror", flag})
                .empty();
}

std::vector<std::string> protectionsTakenBy(const std::string& compiler)
{
    std::vector<std::string> taken;
    for (const std::string& protection : debiansCompilerProtections)
        if (compilerTakes(compiler, protection))
            taken.push_back(protection);
    return taken;
}

int fortifyLevelOf(const std::string& compiler)
{
    const ScratchFolder scratch;
    // Tried from the highest down, so the first level that compiles is the answer. The C library
    // may lower the level asked for: where it stops at 2, the probe for 3 meets 2 < 3 and its
    // #error, and the probe for 2 compiles, giving 2. -O2 is needed because glibc fortifies
    // nothing without optimization.
    for (int level = 3; level > 0; --level)
        if (!built(compiler, scratch.path(),
                   "#include <cstring>\n"
                   "#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < " +
                       std::to_string(level) +
                       "\n#error\n#endif\n"
                       "int main() { return 0; }\n",
                   {"-O2", "-D_FORTIFY_SOURCE=" + std::to_string(level)})
                 .empty())
            return level;
    return 0;
}

std::vector<std::string> hardeningCheckOfAProgramBuiltBy(const std::string& compiler)
{
    // The protections are tried one by one first, since a single flag that the compiler refuses
    // would fail the whole build.
    const std::vector<std::string> flags = joined(
        {"-O2", "-fPIE", "-pie", "-Wl,-z,relro", "-Wl,-z,now"}, protectionsTakenBy(compiler));
    const ScratchFolder scratch;
    const fs::path program = built(compiler, scratch.path(), "int main() { return 0; }\n", flags);
    if (program.empty())
        return {};
    // The exit status is not looked at: hardening-check gives a nonzero one when a protection is
    // missing, and its lines are wanted then too.
    std::vector<std::string> lines = linesOf(run({"hardening-check", program.string()}).out);
    if (!lines.empty())
        lines.erase(lines.begin()); // the program's name
    return lines;
}

std::string stackOf(const std::string& program)
{
    // -W keeps each header on one line, so that the flags stand on the line that GNU_STACK begins,
    // as its seventh word.
    const Outcome headers = run({"readelf", "--program-headers", "-W", program});
    if (headers.status != 0)
        return "";
    // "GNU_STACK offset address address size size RW 0x10": its flags.
    for (const std::string& line : linesOf(headers.out))
        if (const std::vector<std::string> fields = wordsOf(line);
            fields.size() >= 7 && fields[0] == "GNU_STACK" &&
            (fields[6] == "RW" || fields[6] == "RWE"))
            return fields[6];
    return "none";
}

std::string stackOfAProgramLinkedBy(const std::string& compiler)
{
    const ScratchFolder scratch;
    const fs::path program = built(compiler, scratch.path(), "int main() { return 0; }\n");
    // A failed build gives "" without asking readelf, the same answer as for a file that readelf
    // cannot read.
    return program.empty() ? "" : stackOf(program.string());
}

std::string machineAsUnameSays(const std::string& compiler, const std::vector<std::string>& runner)
{
    const ScratchFolder scratch;
    const fs::path program = built(compiler, scratch.path(),
                                   "#include <cstdio>\n#include <sys/utsname.h>\n"
                                   "int main() { utsname name{}; uname(&name); "
                                   "std::puts(name.machine); }\n");
    // The program's path comes after the runner's words, as an emulator takes it; with no runner
    // it is itself the command.
    std::string said = run(joined(runner, {program.string()})).out;
    // puts ends the name with a newline, so "x86_64\n" becomes "x86_64"; empty output stays empty.
    if (said.ends_with('\n'))
        said.pop_back();
    return said;
}
