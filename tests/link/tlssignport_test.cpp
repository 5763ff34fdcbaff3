// The sign port inside TLS, against Debian's socat as the server's TLS front with certificates
// made by openssl for the test: the server must prove who it is before anything is sent, every
// refusal says why in words with the server's fingerprint, and each opening checks afresh.
#include "link/tcpsignport.h"

#include "ptypair.h"
#include "scriptedserver.h"
#include "serialserver.h"
#include "testcertificates.h"
#include "tlsterminator.h"

#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using signlink::NetworkAddress;
using signlink::OpenError;
using signlink::TcpSignPort;
using signlink::TlsOptions;
using testsupport::TlsTerminator;
using testsupport::waitUntil;
using Protocol = NetworkAddress::Protocol;

// The certificates, made once for all the tests here.
testsupport::TestCertificates *certificates = nullptr;

class TlsPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certificates = new testsupport::TestCertificates;
        QString error;
        if (!certificates->make(&error))
            makeError = error;
    }
    static void TearDownTestSuite()
    {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(makeError.isEmpty()) << makeError.toStdString();
        ASSERT_TRUE(sign.listen(QHostAddress::LocalHost, 0));
        port.setCommPort(3);
    }

    // socat with the certificate `name` in front of the test's own plain server.
    void startServer(const QString &name, const QString &clientCa = {}, quint16 at = 0)
    {
        QString error;
        ASSERT_TRUE(front.start(sign.serverPort(), {pem(name), key(name), clientCa, at}, &error)) << error.toStdString();
    }
    static QString pem(const QString &name) { return certificates->pem(name); }
    static QString key(const QString &name) { return certificates->key(name); }
    static QByteArray digest(const QString &name)
    {
        return *signlink::parseFingerprint(certificates->fingerprint(name));
    }
    void useAddress(const TlsOptions &options, const QString &host = QStringLiteral("127.0.0.1"))
    {
        port.setAddress({Protocol::RawTcp, host, front.port(), options});
    }
    QString where() const { return QStringLiteral("COM 3: %1 ").arg(port.address().text()); }
    // Whether anything reached the server behind the TLS front.
    QByteArray reachedSign()
    {
        QByteArray seen;
        QCoreApplication::processEvents();
        while (sign.hasPendingConnections()) {
            QTcpSocket *connection = sign.nextPendingConnection();
            connection->waitForReadyRead(200);
            seen += connection->readAll();
        }
        return seen;
    }

    static inline QString makeError;
    QTcpServer sign;
    TlsTerminator front;
    TcpSignPort port;
};

TEST_F(TlsPortTest, CarriesEveryByteBothWaysOnceTheServerProvedItself)
{
    startServer(QStringLiteral("server"));
    useAddress({pem(QStringLiteral("ca")), {}, {}, {}});
    const signlink::OpenResult result = port.open();
    ASSERT_TRUE(result.ok()) << result.description.toStdString();
    EXPECT_EQ(result.serverFingerprint, digest(QStringLiteral("server")));
    ASSERT_TRUE(waitUntil([&] { return sign.hasPendingConnections(); }));
    QTcpSocket *peer = sign.nextPendingConnection();

    // More than the port takes in at once, and every byte value.
    QByteArray command;
    for (int i = 0; i < 4000; ++i) {
        command += char(i % 256);
        if (i % 100 == 99)
            command += '\r';
    }
    ASSERT_TRUE(port.output(command));
    QByteArray seen;
    ASSERT_TRUE(waitUntil([&] { seen += peer->readAll(); return seen.size() >= command.size(); }));
    EXPECT_EQ(seen, command);

    peer->write(command);
    QByteArray back;
    ASSERT_TRUE(waitUntil([&] {
        while (port.inBufferCount() > 0)
            back += port.input();
        return back.size() >= command.size();
    }));
    EXPECT_EQ(back, command);
}

// A server whose certificate does not check out: refused before anything is sent, in words,
// with the fingerprint of what it showed.
struct Refusal {
    const char *name;
    const char *serverCertificate;
    const char *ca;           // the entry's ca=, empty for none
    const char *pinnedOf;     // the entry's fingerprint= is that of this certificate; empty for none
    const char *host;
    const char *reason;       // after "did not prove that it is the server meant: "; %1 the pin, %2 yesterday
};

class CertificateRefused : public TlsPortTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CertificateRefused, SaysWhyWithTheFingerprintAndSendsNothing)
{
    const Refusal &r = GetParam();
    startServer(QString::fromLatin1(r.serverCertificate));
    TlsOptions options;
    if (*r.ca)
        options.caFile = pem(QString::fromLatin1(r.ca));
    if (*r.pinnedOf)
        options.fingerprint = digest(QString::fromLatin1(r.pinnedOf));
    useAddress(options, QString::fromLatin1(r.host));
    const signlink::OpenResult result = port.open();
    EXPECT_EQ(result.error, OpenError::CertificateRejected);
    const QString shown = certificates->fingerprint(QString::fromLatin1(r.serverCertificate));
    const QString reason = QString::fromLatin1(r.reason)
                               .replace(QStringLiteral("%1"), certificates->fingerprint(QString::fromLatin1(r.pinnedOf)))
                               .replace(QStringLiteral("%2"), QDateTime::currentDateTimeUtc().date().addDays(-1).toString(Qt::ISODate))
                               .replace(QStringLiteral("%3"), pem(QStringLiteral("ca")));
    EXPECT_EQ(result.description,
              where() + QStringLiteral("did not prove that it is the server meant: %1. Nothing was sent. The server's "
                                       "certificate has the fingerprint %2; compare it with the one on the device's "
                                       "label, and if they are the same, pin it: ?fingerprint=%2 in the entry (Tools > "
                                       "Ports... offers \"Trust this certificate\").").arg(reason, shown));
    EXPECT_EQ(result.serverFingerprint, digest(QString::fromLatin1(r.serverCertificate)));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.output("DOWNLOAD_ALL\r"));
    EXPECT_TRUE(reachedSign().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CertificateRefused,
    ::testing::Values(
        Refusal{"NotSignedByAnAuthorityTheSystemTrusts", "server", "", "", "127.0.0.1",
                "its certificate is not trusted (no authority this computer trusts has signed it)"},
        Refusal{"NotSignedByTheNamedAuthority", "selfsigned", "ca", "", "127.0.0.1",
                "its certificate is not trusted (the authority in %3 has not signed it)"},
        Refusal{"MadeOutToAnotherName", "wrongname", "ca", "", "127.0.0.1",
                "its certificate is made out to \"sign.example\", not to \"127.0.0.1\""},
        Refusal{"Expired", "expired", "ca", "", "localhost", "its certificate expired on %2"},
        Refusal{"NotThePinnedOne", "selfsigned", "", "other", "127.0.0.1", "its certificate is not the one pinned (%1)"},
        // The pin stands for one certificate; the trusted chain of another does not make up for it.
        Refusal{"TrustedButNotThePinnedOne", "server", "ca", "other", "127.0.0.1",
                "its certificate is not the one pinned (%1)"},
        // With a CA file beside the pin, both must hold.
        Refusal{"PinnedButNotSignedByTheNamedAuthority", "selfsigned", "ca", "selfsigned", "127.0.0.1",
                "its certificate is not trusted (the authority in %3 has not signed it)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TlsPortTest, PinnedCertificateStandsForItselfWhateverItsNameAndDates)
{
    for (const QString &name : {QStringLiteral("selfsigned"), QStringLiteral("wrongname"), QStringLiteral("expired")}) {
        startServer(name);
        useAddress({{}, digest(name), {}, {}});
        const signlink::OpenResult result = port.open();
        EXPECT_TRUE(result.ok()) << name.toStdString() << ": " << result.description.toStdString();
        EXPECT_EQ(result.serverFingerprint, digest(name));
        port.close();
    }
}

TEST_F(TlsPortTest, EveryOpeningChecksAgainSoAChangedCertificateIsFound)
{
    startServer(QStringLiteral("selfsigned"));
    const quint16 at = front.port();
    useAddress({{}, digest(QStringLiteral("selfsigned")), {}, {}});
    const signlink::OpenResult first = port.open();
    ASSERT_TRUE(first.ok()) << first.description.toStdString();
    ASSERT_TRUE(port.output("<id=auto>\r"));
    port.close();
    ASSERT_TRUE(waitUntil([&] { return reachedSign() == "<id=auto>\r"; }));

    // The same server, on the same port, with a certificate of its own making.
    front.stop();
    startServer(QStringLiteral("other"), {}, at);
    const signlink::OpenResult second = port.open();
    EXPECT_EQ(second.error, OpenError::CertificateRejected);
    EXPECT_TRUE(second.description.contains(QStringLiteral("its certificate is not the one pinned")));
    EXPECT_EQ(second.serverFingerprint, digest(QStringLiteral("other")));
    EXPECT_TRUE(reachedSign().isEmpty());
}

// Servers that ask for a client certificate.
struct ClientCase {
    const char *name;
    const char *certificate;  // the entry's cert= (and key=), empty for none
    const char *key;
    const char *said;  // what the tool says after "COM 3: ADDRESS "; %1 the cert, %2 the key; empty: it opens
    bool handshook = true;  // the server showed its certificate before the refusal
};

class ClientCertificate : public TlsPortTest, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(ClientCertificate, IsOfferedWhenGivenAndTheRefusalSaid)
{
    const ClientCase &c = GetParam();
    startServer(QStringLiteral("server"), pem(QStringLiteral("clientca")));
    TlsOptions options {pem(QStringLiteral("ca")), {}, {}, {}};
    if (*c.certificate) {
        options.certFile = pem(QString::fromLatin1(c.certificate));
        options.keyFile = key(QString::fromLatin1(c.key));
    }
    useAddress(options);
    const signlink::OpenResult result = port.open();
    if (!*c.said) {
        ASSERT_TRUE(result.ok()) << result.description.toStdString();
        ASSERT_TRUE(port.output("x\r"));
        ASSERT_TRUE(waitUntil([&] { return reachedSign() == "x\r"; }));
        return;
    }
    EXPECT_EQ(result.error, OpenError::Other);
    const QString said = QString::fromLatin1(c.said)
                             .replace(QStringLiteral("%1"), options.certFile)
                             .replace(QStringLiteral("%2"), options.keyFile);
    EXPECT_TRUE(result.description.startsWith(where() + said)) << result.description.toStdString();
    const QString end = c.handshook ? QStringLiteral("Nothing was sent. The server's certificate has the fingerprint %1.")
                                          .arg(certificates->fingerprint(QStringLiteral("server")))
                                    : QStringLiteral("Nothing was sent.");
    EXPECT_TRUE(result.description.endsWith(end)) << result.description.toStdString();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(reachedSign().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ClientCertificate,
    ::testing::Values(ClientCase{"Accepted", "client", "client", ""},
                      ClientCase{"NoneGiven", "", "", "asks for a client certificate"},
                      ClientCase{"SignedByAnotherAuthority", "stranger", "stranger", "did not accept the client certificate %1"},
                      ClientCase{"KeyOfAnotherCertificate", "client", "mismatched",
                                 "cannot be offered the client certificate: the key %2 does not belong to the "
                                 "certificate %1.", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Files the entry names that cannot be used: said before any connection is made.
struct UnusableFile {
    const char *name;
    const char *ca;    // relative to the certificates' folder
    const char *cert;
    const char *key;
    const char *said;  // %1 the folder
};

class UnusableTlsFile : public TlsPortTest, public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(UnusableTlsFile, IsNamedAndNoConnectionIsMade)
{
    const UnusableFile &u = GetParam();
    const QString folder = certificates->folder() + u'/';
    QFile encrypted(folder + QStringLiteral("encrypted.key"));
    ASSERT_TRUE(encrypted.open(QIODevice::WriteOnly));
    encrypted.write("-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIBvTBXBgkqhkiG9w0BBQ0wSjApBgkqhkiG9w0BBQwwHAQI\n"
                    "-----END ENCRYPTED PRIVATE KEY-----\n");
    encrypted.close();
    const auto path = [&folder](const char *name) { return *name ? folder + QString::fromLatin1(name) : QString(); };
    port.setAddress({Protocol::Rfc2217, QStringLiteral("127.0.0.1"), sign.serverPort(),
                     TlsOptions{path(u.ca), {}, path(u.cert), path(u.key)}});
    const signlink::OpenResult result = port.open();
    EXPECT_EQ(result.error, OpenError::Other);
    EXPECT_EQ(result.description, where() + QStringLiteral("cannot be used: ") + QString::fromLatin1(u.said).arg(folder)
                                      + QStringLiteral(". Nothing was sent."));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sign.hasPendingConnections());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableTlsFile,
    ::testing::Values(
        UnusableFile{"CaMissing", "missing.pem", "", "", "the CA file %1missing.pem does not exist"},
        UnusableFile{"CaIsAFolder", ".", "", "", "the CA file %1. is not a file"},
        UnusableFile{"CaNotPem", "notpem.pem", "", "", "the CA file %1notpem.pem holds no certificate in PEM form"},
        UnusableFile{"CertificateMissing", "", "missing.pem", "client.key",
                     "the certificate file %1missing.pem does not exist"},
        UnusableFile{"KeyMissing", "", "client.pem", "missing.key", "the key file %1missing.key does not exist"},
        UnusableFile{"KeyIsACertificate", "", "client.pem", "client.pem",
                     "the key file %1client.pem holds no private key in PEM form"},
        UnusableFile{"KeyWithPassphrase", "", "client.pem", "encrypted.key",
                     "the key file %1encrypted.key is protected by a passphrase, which the tool cannot ask for; store "
                     "the key without one, readable only by you"}),
    [](const auto &info) { return std::string(info.param.name); });

// A server that is no TLS server; the other failures to open are those of every network port.
TEST_F(TlsPortTest, PlainTextServerIsNoTlsServer)
{
    testsupport::ScriptedServer plain("Welcome to the serial server\r\n");
    ASSERT_TRUE(plain.isListening());
    port.setAddress({Protocol::Rfc2217, QStringLiteral("127.0.0.1"), plain.port(), TlsOptions()});
    const signlink::OpenResult result = port.open();
    EXPECT_EQ(result.error, OpenError::Other);
    EXPECT_TRUE(result.description.startsWith(where() + QStringLiteral("could not agree on TLS (")))
        << result.description.toStdString();
    EXPECT_TRUE(result.description.endsWith(QStringLiteral("); check that this port of the server speaks TLS.")));
}

TEST_F(TlsPortTest, ServerDroppingTheConnectionWhileOpenIsALostConnection)
{
    startServer(QStringLiteral("server"));
    useAddress({pem(QStringLiteral("ca")), {}, {}, {}});
    ASSERT_TRUE(port.open().ok());
    ASSERT_TRUE(waitUntil([&] { return sign.hasPendingConnections(); }));
    QTcpSocket *peer = sign.nextPendingConnection();
    QSignalSpy lost(&port, &signlink::SignPort::connectionLost);
    peer->disconnectFromHost();
    ASSERT_TRUE(lost.wait(5000));
    EXPECT_EQ(lost[0][0].toString(), where() + QStringLiteral("closed the connection."));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.output("x\r"));
}

} // namespace
