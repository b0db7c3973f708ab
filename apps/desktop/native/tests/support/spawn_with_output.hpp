#pragma once
// Starts a program for a test with its standard output and error in files, so a
// test can follow what it prints while it runs.

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::test_support {

struct SpawnRequest {
  std::vector<std::string> argv;  // argv[0]: a path, or a name looked up on PATH
  std::filesystem::path out = {};
  std::filesystem::path err = {};
  bool append = false;             // add to the files rather than start them empty
  bool own_process_group = false;  // so that ending the group ends the program's whole tree
  // Variables to set (a value) or to remove (nothing); every other one is inherited.
  std::map<std::string, std::optional<std::string>> env = {};
};

// The child's process id, or -1 when it could not be started.
inline pid_t spawn_with_output(const SpawnRequest& request) {
  std::vector<std::string> words = request.argv;
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (!request.env.contains(text.substr(0, text.find('=')))) env_text.push_back(std::move(text));
  }
  for (const auto& [name, value] : request.env) {
    if (value) env_text.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (auto& text : env_text) envp.push_back(text.data());
  envp.push_back(nullptr);

  const int mode = O_WRONLY | O_CREAT | (request.append ? O_APPEND : O_TRUNC);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, request.out.c_str(), mode, 0644);
  posix_spawn_file_actions_addopen(&files, 2, request.err.c_str(), mode, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (request.own_process_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  if (argv[0] == nullptr || posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

}  // namespace tamrel::test_support
