// A lock between test processes on a table of the shared PostgreSQL server whose name the
// product fixes.
#pragma once
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qmdb {

/* Held while a test works on a table whose name the product fixes: the drivers' runs of
   one test share the server's database and may run at the same time. */
class ServerTableLock
{
public:
    explicit ServerTableLock(const char* table)
    {
        const std::string file = "/tmp/qm-pg-" + std::string(std::getenv("QM_PG_PORT") ? std::getenv("QM_PG_PORT") : "5432") +
                                 "-" + table + ".lock";
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
    }
    ~ServerTableLock()
    {
        if (fd >= 0)
            ::close(fd);   // releases the lock
    }
    ServerTableLock(const ServerTableLock&) = delete;
    ServerTableLock& operator=(const ServerTableLock&) = delete;

private:
    int fd = -1;
};

} // namespace qmdb
