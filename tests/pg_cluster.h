// A PostgreSQL of the test's own: a cluster made in a temporary folder, started on a free port
// of the loopback and removed at the end. PostgreSQL will not run as root, so as root the
// cluster belongs to the "postgres" user the package makes.
#pragma once

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace seaward::test {

// A port of the loopback that nothing listens on now.
inline int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

class PgCluster {
 public:
  // Empty when no PostgreSQL is installed or the cluster did not start; `why` says which.
  std::string url, why;

  PgCluster() {
    namespace fs = std::filesystem;
    std::string bin;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
      if (fs::exists(e.path() / "bin/initdb")) bin = (e.path() / "bin").string();
    if (bin.empty()) {
      why = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin/initdb)";
      return;
    }
    char tmpl[] = "/tmp/seaward-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
      why = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    as_ = "";
    if (geteuid() == 0) {
      const passwd* pw = getpwnam("postgres");
      if (!pw) {
        why = "running as root and there is no postgres user to run the server as";
        return;
      }
      if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        why = "cannot give the cluster's folder to postgres";
        return;
      }
      as_ = "runuser -u postgres -- ";
    }
    const int port = FreePort();
    const std::string data = dir_ + "/data";
    if (Sh(as_ + bin + "/initdb -D " + data + " -A trust -U seaward >" + dir_ +
           "/initdb.log 2>&1") != 0) {
      why = "initdb failed (" + dir_ + "/initdb.log)";
      return;
    }
    if (Sh(as_ + bin + "/pg_ctl -D " + data + " -l " + dir_ + "/server.log -w -o \"-k " + dir_ +
           " -p " + std::to_string(port) +
           " -c listen_addresses=127.0.0.1 -c fsync=on\" start >/dev/null 2>&1") != 0) {
      why = "the server did not start (" + dir_ + "/server.log)";
      return;
    }
    pgctl_ = as_ + bin + "/pg_ctl -D " + data;
    url = "postgresql://seaward@127.0.0.1:" + std::to_string(port) + "/postgres";
  }
  ~PgCluster() {
    if (!pgctl_.empty()) Sh(pgctl_ + " -m immediate stop >/dev/null 2>&1");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // CI has a PostgreSQL: there, a cluster that does not start fails the test instead of
  // skipping it.
  static bool Required() {
    const char* r = std::getenv("SEAWARD_REQUIRE_POSTGRES");
    return r && std::string(r) == "1";
  }

 private:
  static int Sh(const std::string& cmd) { return std::system(cmd.c_str()); }
  std::string dir_, as_, pgctl_;
};

}  // namespace seaward::test
