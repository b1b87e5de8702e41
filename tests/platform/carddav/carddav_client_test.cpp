// The CardDAV client's parts that decide without a server: URLs and where
// redirects may go, netrc entries, multistatus replies, resource names and
// the pauses between tries.
#include <carddav/card_content.h>
#include <carddav/credentials.h>
#include <carddav/http_client.h>
#include <carddav/multistatus.h>
#include <carddav/resource_name.h>
#include <carddav/url.h>

#include <gtest/gtest.h>

#include <set>

using namespace carddav;

TEST(CardDavUrl, PartsCredentialsAndRedirects) {
    auto url = ParseUrl("HTTPS://Cloud.Example:8443/dav/books/alice/contacts");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->Origin(), "https://cloud.example:8443");
    EXPECT_EQ(url->path, "/dav/books/alice/contacts");
    EXPECT_EQ(ParseUrl("http://[::1]:5232/")->host, "[::1]");
    EXPECT_EQ(ParseUrl("http://h")->path, "/");
    std::string why;
    EXPECT_FALSE(ParseUrl("https://alice:secret@cloud.example/", &why));
    EXPECT_NE(why.find("user name or password"), std::string::npos);
    EXPECT_EQ(why.find("secret"), std::string::npos);
    EXPECT_FALSE(ParseUrl("ftp://cloud.example/"));
    EXPECT_FALSE(ParseUrl("https://cloud.example:99x/"));

    const Url from = *ParseUrl("http://cloud.example/a/");
    EXPECT_TRUE(SameHostRedirect(from, *ParseUrl("http://cloud.example:80/b/")));
    EXPECT_TRUE(SameHostRedirect(from, *ParseUrl("https://cloud.example/a/")));
    EXPECT_FALSE(SameHostRedirect(*ParseUrl("https://cloud.example/"), *ParseUrl("http://cloud.example/")));
    EXPECT_FALSE(SameHostRedirect(from, *ParseUrl("http://evil.example/a/")));
    EXPECT_FALSE(SameHostRedirect(from, *ParseUrl("http://cloud.example:8080/a/")));

    EXPECT_EQ(Resolve(from, "/x/y.vcf")->ToString(), "http://cloud.example/x/y.vcf");
    EXPECT_EQ(Resolve(from, "y.vcf")->ToString(), "http://cloud.example/a/y.vcf");
    EXPECT_EQ(LastSegment("/a/b%20c.vcf"), "b c.vcf");
    EXPECT_EQ(LastSegment("/a/book/"), "book");
}

TEST(CardDavCredentials, NetrcEntries) {
    const std::string netrc =
        "machine other.example login alice password wrong\n"
        "macdef init\nmachine cloud.example password inmacro\n\n"
        "machine cloud.example login bob password bobs\n"
        "machine cloud.example\n  login alice\n  password alices\n"
        "default login alice password fallback\n";
    EXPECT_EQ(NetrcPassword(netrc, "cloud.example", "alice"), "alices");
    EXPECT_EQ(NetrcPassword(netrc, "cloud.example", "bob"), "bobs");
    EXPECT_EQ(NetrcPassword(netrc, "third.example", "alice"), "fallback");
    EXPECT_EQ(NetrcPassword(netrc, "third.example", "carol"), std::nullopt);
    EXPECT_EQ(NetrcPassword("machine h password", "h", "u"), std::nullopt);
}

TEST(CardDavMultistatus, FoundPropertiesOnly) {
    const std::string xml =
        "<?xml version='1.0'?><multistatus xmlns='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'>"
        "<response><href>/u/book/</href><propstat><prop><resourcetype><collection/><C:addressbook/></resourcetype>"
        "<current-user-principal><href>/u/</href></current-user-principal></prop>"
        "<status>HTTP/1.1 200 OK</status></propstat>"
        "<propstat><prop><getetag/></prop><status>HTTP/1.1 404 Not Found</status></propstat></response>"
        "<response><href>/u/book/a%2Db.vcf</href><propstat><prop><getetag>\"e1\"</getetag></prop>"
        "<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>";
    std::string why;
    auto responses = ParseMultistatus(xml, &why);
    ASSERT_TRUE(responses) << why;
    ASSERT_EQ(responses->size(), 2u);
    EXPECT_TRUE((*responses)[0].IsAddressBook());
    EXPECT_EQ((*responses)[0].props.count("DAV: getetag"), 0u);
    EXPECT_EQ((*responses)[0].propHrefs.at("DAV: current-user-principal"), std::vector<std::string>{"/u/"});
    EXPECT_FALSE((*responses)[1].IsAddressBook());
    EXPECT_EQ((*responses)[1].Prop("DAV: getetag"), "\"e1\"");

    EXPECT_FALSE(ParseMultistatus("<multistatus xmlns='DAV:'><response>", &why));
    EXPECT_FALSE(ParseMultistatus("<!DOCTYPE m [<!ENTITY a 'aaaa'>]><multistatus xmlns='DAV:'>&a;</multistatus>", &why));
    EXPECT_NE(why.find("document type"), std::string::npos);
}

TEST(CardDavResourceName, StableUidAndVCard) {
    const std::string uid = StableUid("replica:852571E80054A1B2", "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(uid, StableUid("replica:852571E80054A1B2", "0123456789ABCDEF0123456789ABCDEF"));
    ASSERT_EQ(uid.size(), 36u);
    EXPECT_EQ(uid[14], '8');
    // Documents whose ids differ in one digit differ from the first character.
    EXPECT_NE(StableUid("replica:1", "A0").substr(0, 4), StableUid("replica:1", "A1").substr(0, 4));
    std::set<std::string> uids;
    for (int i = 0; i < 1000; ++i) uids.insert(StableUid("replica:1", std::to_string(i)));
    uids.insert(StableUid("replica:2", "0"));
    EXPECT_EQ(uids.size(), 1001u);
    EXPECT_EQ(ResourceName(uid), uid + ".vcf");

    EXPECT_EQ(WithUid("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:old\r\nFN:A\r\nEND:VCARD\r\n", "u1"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nFN:A\r\nEND:VCARD\r\n");
    EXPECT_EQ(WithUid("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n", "u1"), "BEGIN:VCARD\r\nUID:u1\r\nFN:A\r\nEND:VCARD\r\n");

    // As a server may return what it stored: reordered and folded anew.
    const std::string sent = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Long;Name\r\nEMAIL:a@b\r\nEND:VCARD\r\n";
    EXPECT_TRUE(SameCard(sent, "BEGIN:VCARD\nVERSION:3.0\nEMAIL:a@b\nN:Lo\n ng;Name\nEND:VCARD\n"));
    EXPECT_FALSE(SameCard(sent, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Long;Name\r\nEMAIL:a@c\r\nEND:VCARD\r\n"));
}

TEST(CardDavRetry, RetryAfterAndBackOff) {
    const long long now = 1'700'000'000;
    EXPECT_EQ(RetryDelay("7", 2, now, 300), 7);
    EXPECT_EQ(RetryDelay("", 2, now, 300), 1);
    EXPECT_EQ(RetryDelay("", 4, now, 300), 4);
    EXPECT_EQ(RetryDelay("99999999999", 2, now, 300), 300);
    EXPECT_EQ(RetryDelay("", 40, now, 30), 30);
    // 1700000000 is Tue, 14 Nov 2023 22:13:20 GMT.
    EXPECT_EQ(RetryDelay("Tue, 14 Nov 2023 22:13:50 GMT", 2, now, 300), 30);
    EXPECT_EQ(RetryDelay("Tue, 14 Nov 2023 22:00:00 GMT", 2, now, 300), 0);
    EXPECT_EQ(RetryDelay("soon", 3, now, 300), 2);
}
