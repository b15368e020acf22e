/*
 * Runs one line of an FTP control connection for a session. execFtpCmd finds the matching table
 * row, checks login, rights and any running transfer in that order, and hands the rest of the line
 * to the row's handler. The handlers keep their results in the shared session record: USER picks
 * an account, PASS confirms it, and later commands rely on both. File commands first turn the
 * client's path into a real one, and failures are answered with a reply code rather than through
 * the return value.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ftp_core_state.h"

namespace Shared { namespace Platform { namespace LarkspurInternal {

namespace {

// args is the line after the token and the blanks behind it, and may be empty. The result goes
// back unchanged to the caller of execFtpCmd.
typedef int (*FtpCommandHandler)(int sessionId, const std::string &args);

// One row of the command table. rights is a mask whose bits must all be held by the account, and
// it is tested only when needsLogin is set.
struct FtpCommand {
    const char *cmdToken;
    int rights;
    bool needsLogin;
    bool allowedDuringTransfer;
    FtpCommandHandler handler;
};

int ftpCmdUser(int sessionId, const std::string &args) {
    FtpSession &session = core().sessions[sessionId];
    // The same reply goes out whether or not the name is known; an unknown name is turned down at
    // PASS.
    ftpSendReply(sessionId, 331, "Please specify the password");
    // A new USER ends the earlier login at once, before any password arrives.
    session.loggedIn = false;
    session.accountName.clear();
    session.loginPassword.clear();
    session.accountId = 0;
    // Longer names are cut to this length, so only their first part is compared.
    const std::string name = args.substr(0, FTP_ACCOUNT_NAME_LENGTH);
    std::lock_guard<std::recursive_mutex> lock(core().accountMutex);
    for (int slot = 0; slot < FTP_MAX_ACCOUNTS; ++slot) {
        // An empty name must not match a slot whose name is empty.
        if (!name.empty() && core().accounts[slot].name == name) {
            // Stored as slot + 1, so that 0 can mean no account: slot 0 becomes id 1, and PASS
            // subtracts the one again.
            session.accountId = slot + 1;
            break;
        }
    }
    return 0;
}

int ftpCmdPass(int sessionId, const std::string &args) {
    FtpSession &session = core().sessions[sessionId];
    bool accepted = false;
    {
        // The lock covers both the check and the copying, so the name and password are judged
        // against one state of the account.
        std::lock_guard<std::recursive_mutex> lock(core().accountMutex);
        if (session.accountId > 0) {
            const FtpAccount &account = core().accounts[session.accountId - 1];
            // The name is tested again because the lock was released after USER and the slot may
            // have been emptied since. An account with an empty password accepts whatever is sent.
            accepted = !account.name.empty() &&
                       (account.password.empty() || account.password == args.substr(0, FTP_ACCOUNT_NAME_LENGTH));
            if (accepted) {
                session.accountName = account.name;
                session.loginPassword = args.substr(0, FTP_ACCOUNT_NAME_LENGTH);
            }
        }
    }
    if (!accepted) {
        // With the id back at 0, another PASS fails until USER has picked an account, and
        // execFtpCmd refuses the commands that need a login.
        session.accountId = 0;
        session.accountName.clear();
        ftpSendReply(sessionId, 530, "Login failed");
        return 0;
    }
    session.loggedIn = true;
    // Each login starts at the virtual root, whatever directory the session was in before.
    session.workingDir = "/";
    ftpSendReply(sessionId, 230, "Login successful");
    return 0;
}

int ftpCmdSyst(int sessionId, const std::string &) {
    ftpSendReply(sessionId, 215, "UNIX Type: L8");
    return 0;
}

int ftpCmdNoop(int sessionId, const std::string &) {
    ftpSendReply(sessionId, 200, "NOOP command successful");
    return 0;
}

int ftpCmdQuit(int sessionId, const std::string &) {
    ftpSendReply(sessionId, 221, "Goodby");
    // The one handler here with a result other than 0; the caller of execFtpCmd receives it.
    return -1;
}

int ftpCmdPwd(int sessionId, const std::string &) {
    const std::string &dir = core().sessions[sessionId].workingDir;
    // An empty working directory is reported as the root.
    ftpSendReply(sessionId, 257, dir.empty() ? "/" : dir, true);
    return 0;
}

int ftpCmdType(int sessionId, const std::string &args) {
    // Only the first letter counts, so "A N" selects ascii. A missing or unknown letter leaves the
    // current mode as it was.
    const char kind = args.empty() ? '\0' : args[0];
    if (kind == 'A' || kind == 'a') {
        core().sessions[sessionId].binaryType = false;
        ftpSendReply(sessionId, 200, "Switching to ascii mode");
    } else if (kind == 'I' || kind == 'i') {
        core().sessions[sessionId].binaryType = true;
        ftpSendReply(sessionId, 200, "Switching to binary mode");
    } else {
        ftpSendReply(sessionId, 504, "Unknown type-code");
    }
    return 0;
}

int ftpCmdStru(int sessionId, const std::string &args) {
    // File structure is the only one accepted, so there is nothing to store in the session.
    if (!args.empty() && (args[0] == 'F' || args[0] == 'f')) {
        ftpSendReply(sessionId, 200, "Switching to file mode");
    } else {
        ftpSendReply(sessionId, 504, "Only file mode supported");
    }
    return 0;
}

bool ftpChangeDir(int sessionId, const std::string &path) {
    FtpSession &session = core().sessions[sessionId];
    // Two forms of the path are in use: the real one is for asking the file system, the virtual
    // one is what the session stores and PWD shows.
    const std::string realPath = ftpGetRealPath(sessionId, path);
    FtpPathInfo info;
    // Returning here leaves the working directory unchanged.
    if (!ftpStatPath(realPath, info) || info.type != 2) {
        return false;
    }
    trace("ftpChangeDir path [%s] realPath [%s] sessions[id].workingDir [%s]\n", path.c_str(), realPath.c_str(),
          session.workingDir.c_str());
    // The new path is resolved against the old working directory: from "/maps", a path of ".."
    // leads to "/".
    session.workingDir = ftpNormalizeVirtualPath(session.workingDir, path);
    trace("ftpChangeDir path [%s] realPath [%s] NEW sessions[id].workingDir [%s]\n", path.c_str(), realPath.c_str(),
          session.workingDir.c_str());
    return true;
}

int ftpCmdCwd(int sessionId, const std::string &args) {
    if (ftpChangeDir(sessionId, args)) {
        ftpSendReply(sessionId, 250, "Directory successfully changed");
    } else {
        ftpSendReply(sessionId, 550, "Failed to change directory");
    }
    return 0;
}

// Shares the check and the replies of CWD, so the client sees no difference between CDUP and "CWD
// ..".
int ftpCmdCdup(int sessionId, const std::string &) { return ftpCmdCwd(sessionId, ".."); }

int ftpCmdDele(int sessionId, const std::string &args) {
    const std::string realPath = ftpGetRealPath(sessionId, args);
    // An empty real path counts as a failure and never reaches the file system.
    if (!realPath.empty() && unlink(realPath.c_str()) == 0) {
        ftpSendReply(sessionId, 250, "File deleted");
    } else {
        ftpSendReply(sessionId, 450, "Could not delete file");
    }
    return 0;
}

int ftpCmdMkd(int sessionId, const std::string &args) {
    const std::string realPath = ftpGetRealPath(sessionId, args);
    // Creates one level only: a missing parent or an existing name makes it fail. The process
    // umask may take bits away from 0755.
    if (!realPath.empty() && mkdir(realPath.c_str(), 0755) == 0) {
        ftpSendReply(sessionId, 250, "Directory created");
    } else {
        ftpSendReply(sessionId, 550, "Could not create directory");
    }
    return 0;
}

int ftpCmdRmd(int sessionId, const std::string &args) {
    const std::string realPath = ftpGetRealPath(sessionId, args);
    // rmdir removes only empty directories, so one with contents gets the 550 reply.
    if (!realPath.empty() && rmdir(realPath.c_str()) == 0) {
        ftpSendReply(sessionId, 250, "Directory removed");
    } else {
        ftpSendReply(sessionId, 550, "Could not remove directory");
    }
    return 0;
}

int ftpCmdSize(int sessionId, const std::string &args) {
    FtpPathInfo info;
    if (!ftpStatPath(ftpGetRealPath(sessionId, args), info)) {
        ftpSendReply(sessionId, 550, "Invalid path");
        return 0;
    }
    // The reply is the bare number, with no unit or name around it.
    ftpSendReply(sessionId, 213, std::to_string(info.size));
    return 0;
}

int ftpCmdMdtm(int sessionId, const std::string &args) {
    FtpPathInfo info;
    if (!ftpStatPath(ftpGetRealPath(sessionId, args), info)) {
        ftpSendReply(sessionId, 550, "Invalid path");
        return 0;
    }
    char stamp[32];
    // Fixed widths with leading zeros let the client split the stamp by position: month 3 and day
    // 5 come out as "0305".
    std::snprintf(stamp, sizeof(stamp), "%04d%02d%02d%02d%02d%02d", info.year, info.month, info.day, info.hour,
                  info.minute, info.second);
    ftpSendReply(sessionId, 213, stamp);
    return 0;
}

int ftpCmdMlst(int sessionId, const std::string &) {
    ftpSendReply(sessionId, 550, "MLST command not implemented");
    return 0;
}

// Matched in this order, each by its token's length (so "PWDX" runs PWD).
const FtpCommand commandTable[] = {
    {"USER", 0, false, false, ftpCmdUser},
    {"PASS", 0, false, false, ftpCmdPass},
    {"SYST", 0, true, false, ftpCmdSyst},
    {"PORT", 0, true, false, ftpCmdPort},
    {"NOOP", 0, true, false, ftpCmdNoop},
    {"QUIT", 0, false, true, ftpCmdQuit},
    {"ABOR", 0, false, true, ftpCmdAbor},
    {"LIST", FTP_ACCESS_LIST, true, false, ftpCmdList},
    {"NLST", FTP_ACCESS_LIST, true, false, ftpCmdNlst},
    {"PWD", FTP_ACCESS_READ, true, false, ftpCmdPwd},
    {"XPWD", FTP_ACCESS_CHDIR, true, false, ftpCmdPwd},
    {"TYPE", 0, true, false, ftpCmdType},
    {"PASV", 0, true, false, ftpCmdPasv},
    {"CWD", FTP_ACCESS_CHDIR, true, false, ftpCmdCwd},
    {"CDUP", FTP_ACCESS_CHDIR, true, false, ftpCmdCdup},
    {"STRU", 0, true, false, ftpCmdStru},
    {"RETR", FTP_ACCESS_READ, true, false, ftpCmdRetr},
    {"STOR", FTP_ACCESS_WRITE, true, false, ftpCmdStor},
    {"DELE", FTP_ACCESS_WRITE, true, false, ftpCmdDele},
    {"MKD", FTP_ACCESS_WRITE, true, false, ftpCmdMkd},
    {"XMKD", FTP_ACCESS_WRITE, true, false, ftpCmdMkd},
    {"RMD", FTP_ACCESS_WRITE, true, false, ftpCmdRmd},
    {"XRMD", FTP_ACCESS_WRITE, true, false, ftpCmdRmd},
    {"SIZE", FTP_ACCESS_READ, true, false, ftpCmdSize},
    {"MDTM", FTP_ACCESS_READ, true, false, ftpCmdMdtm},
    {"MLST", FTP_ACCESS_READ, true, false, ftpCmdMlst},
    {"MLSD", FTP_ACCESS_LIST, true, false, ftpCmdMlsd},
};

}  // namespace

int execFtpCmd(int sessionId, const std::string &line) {
    FtpSession &session = core().sessions[sessionId];
    trace("In execFtpCmd cmd [%s] for sessionId = %d\n", line.c_str(), sessionId);
    const FtpCommand *command = nullptr;
    for (const FtpCommand &row : commandTable) {
        // Only the token's own length is compared, and case matters. A line shorter than the
        // token, such as "PW" against "PWD", does not match.
        if (line.compare(0, std::strlen(row.cmdToken), row.cmdToken) == 0) {
            command = &row;
            break;
        }
    }
    if (command == nullptr) {
        trace("ERROR UNKNOWN COMMAND cmd [%s] for sessionId = %d\n", line.c_str(), sessionId);
        ftpSendReply(sessionId, 500, line);
        // Set here because this path returns before the common update at the end.
        session.lastActivity = nowSeconds();
        return 0;
    }
    if (command->needsLogin) {
        FtpAccount account;
        // The id is tested first, so a session that has picked no account is refused without a
        // lookup. Otherwise the lookup must succeed, and the rights below are read from the
        // account it fills in.
        if (session.accountId == 0 || !loggedInAccount(sessionId, account)) {
            trace("In execFtpCmd User NOT loggedin for sessionId = %d\n", sessionId);
            ftpSendReply(sessionId, 530, "Please login with USER and PASS.");
            return 0;
        }
        // All required bits must be present, not just one. An account with rights 6 passes a row
        // that needs 4, since 6 & 4 is 4, while rights 2 give 0 and fail. Rows with rights 0 pass
        // for every account.
        if ((account.rights & command->rights) != command->rights) {
            trace("In execFtpCmd User has no ACCESS for sessionId = %d\n", sessionId);
            ftpSendReply(sessionId, 550, "Permission denied.");
            return 0;
        }
    }
    // During a transfer other commands are dropped without a reply; only the rows for QUIT and
    // ABOR get through. As the login and rights checks come earlier, a refusal from those is still
    // answered.
    if (session.transfer.op != 0 && !command->allowedDuringTransfer) {
        trace("In execFtpCmd got command during transfer, discarding for sessionId = %d\n", sessionId);
        return 0;
    }
    const std::size_t tokenLength = std::strlen(command->cmdToken);
    // The search starts right behind the token. For "CWD  docs" the token length is 3 and the
    // argument starts at 5, giving "docs"; with nothing but blanks left, args is empty. Blanks at
    // the end of the line are kept.
    const std::size_t argStart = line.find_first_not_of(" \t", tokenLength);
    const std::string args = argStart == std::string::npos ? std::string() : line.substr(argStart);
    trace("About to execute cmds[n].cmdToken [%s] command [%s] for sessionId = %d\n", command->cmdToken, line.c_str(),
          sessionId);
    const int result = command->handler(sessionId, args);
    trace("Executed cmds[n].cmdToken [%s] command [%s] ret = %d for sessionId = %d\n", command->cmdToken, line.c_str(),
          result, sessionId);
    // Read after the handler has run, so a session no longer in use by then does not get a new
    // activity time.
    if (session.inUse) {
        session.lastActivity = nowSeconds();
    }
    return result;
}

}}}  // namespace Shared::Platform::LarkspurInternal
