// Rewriting the renderer's resource list "resources.cfg".
#include "app/parts/ResourceConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns "<missing>" for a file that cannot be opened, so a comparison with expected text fails
// with a visible marker instead of matching an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate replaces any earlier contents, and the byte count written must equal the text's size
// for the setup to count.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
}

class ResourceConfigTest : public testing::Test {
protected:
    // Each test gets a fresh temporary tree; archive is the exact line a rewrite should produce,
    // e.g. with the temporary path /tmp/x it is "Zip=/tmp/x/resources/SdkTrays.zip".
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        resDir = tmp.path() + "/resources";
        ASSERT_TRUE(QDir().mkpath(resDir));
        list = resDir + "/resources.cfg";
        archive = "Zip=" + (resDir + "/SdkTrays.zip").toUtf8();
    }

    QTemporaryDir tmp;
    QString resDir, list;
    QByteArray archive;
};

}  // namespace

// Traced: the indented Zip= line is replaced with its indentation dropped and its \r\n kept,
// "#Zip=" and a Zip= inside another value stay, and the last line, lacking a newline, is replaced
// without gaining one.
TEST_F(ResourceConfigTest, OnlyLinesStartingWithZipAreReplaced) {
    writeFile(list,
              "# Resources\n[Popular]\nZip=/old/place/SdkTrays.zip\n#Zip=/commented.zip\n"
              "  Zip=/indented.zip\r\nFileSystem=media/Zip=inside\nZip=last");
    EXPECT_EQ(ResourceConfig::rewrite(resDir), list);
    EXPECT_EQ(readFile(list), "# Resources\n[Popular]\n" + archive + "\n#Zip=/commented.zip\n" + archive +
                                  "\r\nFileSystem=media/Zip=inside\n" + archive);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(resDir).entryList(QDir::Files | QDir::Hidden), QStringList{"resources.cfg"});
}

// Lines of thousands of bytes must be read whole: a Zip= 5000 bytes into a line is not a line
// start, while the 10000-byte Zip= line is replaced.
TEST_F(ResourceConfigTest, LongLinesAreTakenWhole) {
    const QByteArray longPlain = "FileSystem=" + QByteArray(9000, 'a');
    const QByteArray zipInside = QByteArray(5000, 'b') + "Zip=" + QByteArray(3000, 'c');
    const QByteArray longZip = "Zip=" + QByteArray(10000, 'd');
    writeFile(list, longPlain + "\n" + zipInside + "\n" + longZip + "\n");
    EXPECT_EQ(ResourceConfig::rewrite(resDir), list);
    EXPECT_EQ(readFile(list), longPlain + "\n" + zipInside + "\n" + archive + "\n");
}

TEST_F(ResourceConfigTest, AnUnchangedListIsNotWritten) {
    writeFile(list, "[Popular]\n" + archive + "\n");
    // The modification time is set 30 days back, so an equal time in seconds afterwards shows the
    // rewrite left the file untouched.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(ResourceConfig::rewrite(resDir), list);
    EXPECT_EQ(QFileInfo(list).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(readFile(list), "[Popular]\n" + archive + "\n");
}

// With no list the rewrite returns an empty path and creates none.
TEST_F(ResourceConfigTest, MissingListIsNoList) {
    EXPECT_TRUE(ResourceConfig::rewrite(resDir).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(list));
}

// The installation's directory is read-only to the user: the installed list stays as it was and
// nothing is written elsewhere. Root may write anywhere, so the rewrite runs in a child that has
// dropped to an unprivileged user.
TEST_F(ResourceConfigTest, ReadOnlyResourcesStayAsTheyAre) {
    const QByteArray original = "[Popular]\nZip=/elsewhere/SdkTrays.zip\n";
    writeFile(list, original);
    // The child can enter the 0555 resources directory but not create files there, and the 0644
    // list is writable only by its owner.
    ASSERT_EQ(chmod(QFile::encodeName(tmp.path()).constData(), 0777), 0);
    ASSERT_EQ(chmod(QFile::encodeName(resDir).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(list).constData(), 0644), 0);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        // Exit code 3 marks a failed drop to the unprivileged user, 4 a short write of the path to
        // the pipe.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const QByteArray used = QFile::encodeName(ResourceConfig::rewrite(resDir));
        const bool written = write(pipeFds[1], used.constData(), size_t(used.size())) == used.size();
        _exit(written ? 0 : 4);
    }
    close(pipeFds[1]);
    QByteArray used;
    char buf[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) used.append(buf, int(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The directory is made writable again before the status asserts, so the temporary tree can
    // still be removed if one of them stops the test.
    chmod(QFile::encodeName(resDir).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The returned path is still the installed list, though it was not rewritten.
    EXPECT_EQ(QFile::decodeName(used), list);
    EXPECT_EQ(readFile(list), original);
    EXPECT_EQ(QDir(resDir).entryList(QDir::Files | QDir::Hidden), QStringList{"resources.cfg"});
}

// Traced on text: empty stays empty, a bare "Zip=" becomes "Zip=/r/SdkTrays.zip", and the
// tab-indented line loses its tab but keeps its \r\n.
TEST(ResourceConfigText, CrLfAndBareLinesKeepTheirEnds) {
    EXPECT_EQ(ResourceConfig::rewritten("", "/r"), "");
    EXPECT_EQ(ResourceConfig::rewritten("\n\nZip=\n", "/r"), "\n\nZip=/r/SdkTrays.zip\n");
    EXPECT_EQ(ResourceConfig::rewritten("a\r\n\tZip=x\r\n", "/r"), "a\r\nZip=/r/SdkTrays.zip\r\n");
}
