#include "cli/serve_command.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "platform/text.h"
#include "reader/viewer_document.h"
#include "reader/viewer_texts.h"
#include "serve/document_server.h"

// Passed to posix_spawnp so xdg-open runs with this process's environment.
extern char** environ;

namespace tavrin::cli {

namespace {

const char kServeHelp[] =
    "Usage: tvx serve OUTPUT [--port N] [--open]\n"
    "\n"
    "Shows an output file, data-only or executable, in a web browser: serves it over\n"
    "HTTP on 127.0.0.1 (this machine only) and prints the address to open, which holds\n"
    "a random token of this run. Runs until Ctrl+C.\n"
    "\n"
    "  --port N   listen on port N (1 to 65535) instead of a free port\n"
    "  --open     ask the desktop to open the address in its browser\n"
    "\n"
    "The start password, the expiry date and the full-text search of the output apply\n"
    "(the search page is the address followed by ?search=). Only the output's entries\n"
    "and, for references the build left outside, files in the output's folder and\n"
    "below it are served, never a file above that folder; those files come from a\n"
    "second free port, so that pages show them but their scripts cannot read them.\n";

struct ServeArguments {
  std::string output;
  int port = 0;
  bool open = false;
};

// Digits only and at most five of them, so stoi cannot overflow; "0" and "65536" fall outside the
// range, while "00080" gives 80.
std::optional<int> ParsePort(const std::string& text) {
  if (!IsDecimalDigits(text) || text.size() > 5) return std::nullopt;
  int port = std::stoi(text);
  return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// The arguments, or the exit status when the command ends here.
std::optional<int> Parse(const Args& args, ServeArguments& parsed) {
  bool options_done = false;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_done && (arg == "--help" || arg == "-h")) {
      std::cout << kServeHelp;
      return kSuccess;
    }
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg == "--open") {
      parsed.open = true;
    } else if (!options_done && arg == "--port") {
      std::optional<int> port = i + 1 < args.size() ? ParsePort(args[i + 1]) : std::nullopt;
      if (!port) {
        std::cerr << "tvx serve: --port needs a number from 1 to 65535\n\n" << kServeHelp;
        return kUsageError;
      }
      parsed.port = *port;
      ++i;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "tvx serve: unknown option '" << arg << "'\n\n" << kServeHelp;
      return kUsageError;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1) {
    std::cerr << "tvx serve: expected 1 argument, got " << positional.size() << "\n\n" << kServeHelp;
    return kUsageError;
  }
  parsed.output = positional.front();
  return std::nullopt;
}

// Asks the desktop to open `address` (xdg-open), without waiting for it.
void OpenInBrowser(const std::string& address) {
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns its error number instead of setting errno, hence strerror(failed).
  int failed = ::posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (failed != 0) {
    std::cerr << "tvx serve: cannot ask the desktop to open the address (xdg-open): " << std::strerror(failed) << "\n";
    return;
  }
  // The detached thread reaps the child, so no zombie stays, and reports a failed or non-zero exit
  // without holding up the server.
  std::thread([child] {
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << "tvx serve: the desktop could not open the address; open it in a browser yourself\n";
    }
  }).detach();
}

}  // namespace

int RunServe(const Args& args) {
  ServeArguments arguments;
  if (std::optional<int> status = Parse(args, arguments)) return *status;

  ViewerDocument document;
  std::string error;
  if (!document.Open(arguments.output, error)) {
    std::cerr << "tvx serve: " << arguments.output << ": " << error << "\n";
    return kFailure;
  }

  // Ctrl+C, a logout or a kill end the server in order: the signals wait for a thread of
  // their own, which every other thread (the server's among them) leaves them to.
  sigset_t end_signals;
  sigemptyset(&end_signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&end_signals, signal);
  // Blocked before the server and the waiting thread exist, because new threads inherit this mask;
  // a signal then stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &end_signals, nullptr);

  DocumentServer server(document);
  server.SetProblemReporter([](const std::string& problem) { std::cerr << "tvx serve: " << problem << std::endl; });
  if (!server.Bind(arguments.port, error)) {
    std::cerr << "tvx serve: cannot listen on 127.0.0.1"
              << (arguments.port ? ":" + std::to_string(arguments.port) : std::string()) << ": " << error << "\n";
    return kFailure;
  }
  const std::string address = server.Address();
  // The address alone goes to standard output and is flushed at once, so a script reading the pipe
  // gets it while the server runs.
  std::cout << address << std::endl;
  std::cerr << "tvx serve: serving " << document.path() << " at " << address << "\n";
  if (server.OffersSearch()) std::cerr << "tvx serve: search at " << address << "?search=\n";
  std::cerr << "tvx serve: press Ctrl+C to stop\n";
  if (arguments.open) OpenInBrowser(address);

  std::thread signal_waiter([&server, &end_signals] {
    int signal = 0;
    sigwait(&end_signals, &signal);
    server.Stop();
  });
  server.Run();
  // When the server ended by itself, the waiting thread is woken by a signal of ours.
  pthread_kill(signal_waiter.native_handle(), SIGTERM);
  signal_waiter.join();

  // A give-up ends with the viewer's own text in the document's language and kFailure, instead of
  // the stopped message.
  if (server.GaveUp()) {
    std::cerr << "tvx serve: " << ViewerTextIn(ViewerText::PasswordGiveUp, document.Language()) << "\n";
    return kFailure;
  }
  std::cerr << "tvx serve: stopped\n";
  return kSuccess;
}

}  // namespace tavrin::cli
