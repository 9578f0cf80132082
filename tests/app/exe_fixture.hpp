#pragma once
// Runs the executable with arguments, its output into files (no shell involved).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace exe {

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Exe : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "haulroad_exe_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string scenario(const std::string& text) {
        const std::string path = dir + "/s.scn";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs the executable with these arguments, its output into files (no shell involved). Each entry of env
    // ("NAME=value") replaces that variable of this process's environment, or adds it; "NAME" alone leaves
    // the variable out.
    // program: another copy of the executable (default: the one just built).
    Result run(std::vector<std::string> args, const std::vector<std::string>& env = {},
               const std::string& program = HR_HAULROAD_EXE) {
        // HR_EXE_UNDER_TEST runs another build of the game through the same tests (the one for node).
        const char* other = std::getenv("HR_EXE_UNDER_TEST");
        const bool swap = program == HR_HAULROAD_EXE && other != nullptr && *other != '\0';
        args.insert(args.begin(), swap ? std::string(other) : program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = dir + "/out", err = dir + "/err";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Result r;
        std::vector<std::string> vars;
        for (const auto& v : env)
            if (v.find('=') != std::string::npos) vars.push_back(v);
        auto nameOf = [](const std::string& v) { return v.substr(0, v.find('=')); };
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string var = *e;
            bool replaced = false;
            for (const auto& v : env) replaced = replaced || nameOf(v) == nameOf(var);
            if (!replaced) vars.push_back(var);
        }
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return r;
        int ws = 0;
        if (::waitpid(pid, &ws, 0) != pid) return r;
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
};

}  // namespace exe
