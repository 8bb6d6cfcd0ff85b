// A peer on the loopback interface for tests: a free port, a check that it
// is listening, and a server program that runs until the test ends it by its
// PID.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace exchange::testing {

inline int freeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// A child that runs until the test ends it.
class Server {
 public:
  Server(const std::string& directory, const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// The binkd configuration of a boss 2:332/100 in `boss` (absolute), listening
// on 127.0.0.1 at `port`, with its point 2:332/100.7 and their session password.
inline void writeBossBinkdConfig(const std::string& boss, int port, const std::string& password) {
  std::ofstream cfg(boss + "/binkd.cfg");
  cfg << "domain fidonet " << boss << "/out 2\naddress 2:332/100@fidonet\nsysname \"Boss\"\nsysop \"Boss Sysop\"\n"
      << "location \"Test\"\nnodeinfo 115200,TCP,BINKP\niport " << port << "\nbindaddr 127.0.0.1\n"
      << "inbound " << boss << "/in\ninbound-nonsecure " << boss << "/insecure\ntemp-inbound " << boss << "/tmp\n"
      << "log " << boss << "/binkd.log\npid-file " << boss << "/binkd.pid\n"
      << "node 2:332/100.7@fidonet - " << password << "\n";
}

// The binkd configuration of the point 2:332/100.7 in `home` (absolute), with
// its outbound "out" and inbound "in", calling its boss at 127.0.0.1:`port`.
inline void writePointBinkdConfig(const std::string& home, int port, const std::string& password) {
  std::ofstream point(home + "/point-binkd.cfg");
  point << "domain fidonet " << home << "/out 2\naddress 2:332/100.7@fidonet\nsysname \"Point\"\nsysop \"Mario Rossi\"\n"
        << "location \"Test\"\nnodeinfo 115200,TCP,BINKP\ninbound " << home << "/in\ntemp-inbound " << home
        << "/tmp\ntry 0\nlog " << home << "/point-binkd.log\npid-file " << home << "/point-binkd.pid\n"
        << "node 2:332/100@fidonet 127.0.0.1:" << port << " " << password << "\n";
}

// Waits up to five seconds for a server to listen on `port`.
inline bool listening(int port) {
  for (int i = 0; i < 100 && !accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return accepts(port);
}

}  // namespace exchange::testing
