// User summary and list against a controller with a user store.
#include "commands/user/list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/user_fixture.hpp"

namespace vantorctl::commands::user {
namespace {

using testing::Bytes;

// The header is printed once, before the first row.
const std::string kHeader = "ID  Name             Callin  Link Auth  IPMI Msg   Channel Priv Limit\n";
// Rows of the fixture's users 1 to 3 and of the unused id 4.
const std::string kRow1 = "1                    true    true       true       USER\n";
// Unnamed ids show an empty name column, padded like the others.
const std::string kRow2 = "2   admin            true    true       true       ADMINISTRATOR\n";
const std::string kRow3 = "3   operator         true    true       true       OPERATOR\n";
const std::string kRow4 = "4                    true    false      false      NO ACCESS\n";

class UserListTest : public testing::UserTest {
 protected:
  // The user ids and channels of the Get User Access requests, and the user
  // ids of the Get User Name requests.
  std::vector<std::uint8_t> access_ids() const {
    std::vector<std::uint8_t> ids;
    // Byte 0 of an access request is the channel, so the id is byte 1; a name request carries the
    // id in byte 0. at() throws on a shorter request.
    for (const auto& d : sent_data(IPMI_GET_USER_ACCESS)) ids.push_back(d.at(1));
    return ids;
  }
  std::vector<std::uint8_t> name_ids() const {
    std::vector<std::uint8_t> ids;
    for (const auto& d : sent_data(IPMI_GET_USER_NAME)) ids.push_back(d.at(0));
    return ids;
  }
};

// The fixture reports four ids, so rows run from 1 to 4 even though id 4 is unused.
TEST_F(UserListTest, TableListsEveryIdUpToTheMaximum) {
  ASSERT_TRUE(ipmi_print_user_list(intf_, DEFAULT_CHANNEL));
  EXPECT_EQ(captured_.out, kHeader + kRow1 + kRow2 + kRow3 + kRow4);
  EXPECT_EQ(captured_.err, "");
  // Access then name for each id, on the present channel.
  const auto& sent = bmc_->sent();
  // Two requests per id: 4 × 2 = 8.
  ASSERT_EQ(sent.size(), 8u);
  for (std::uint8_t id = 1; id <= 4; ++id) {
    const std::size_t at = 2 * static_cast<std::size_t>(id - 1);
    EXPECT_EQ(sent[at].cmd, 0x44);
    // DEFAULT_CHANNEL is sent as 0x0E.
    EXPECT_EQ(sent[at].data, (Bytes{0x0E, id}));
    EXPECT_EQ(sent[at + 1].cmd, 0x46);
    EXPECT_EQ(sent[at + 1].data, (Bytes{id}));
  }
}

TEST_F(UserListTest, CsvFormIgnoresVerbosity) {
  // In CSV form verbosity 2 adds nothing, and there is no header.
  intf_.context().csv_output = true;
  intf_.context().verbose = 2;
  ASSERT_TRUE(ipmi_print_user_list(intf_, 1));
  EXPECT_EQ(captured_.out,
            "1,,true,true,true,USER\n"
            "2,admin,true,true,true,ADMINISTRATOR\n"
            "3,operator,true,true,true,OPERATOR\n"
            "4,,true,false,false,NO ACCESS\n");
}

TEST_F(UserListTest, VerboseLinesFollowEachRow) {
  // A maximum of 2 ends the walk after user 2; disabling user 2 changes its enable status from
  // 0x40 to 0x80, and callin_restricted makes its Callin column "false".
  bmc_->max_user_ids = 2;
  bmc_->users[2].enabled = false;
  bmc_->users[2].callin_restricted = true;
  intf_.context().verbose = 1;
  ASSERT_TRUE(ipmi_print_user_list(intf_, DEFAULT_CHANNEL));
  EXPECT_EQ(captured_.out, kHeader + kRow1 +
                               "    Enable Status: 0x40\n"
                               "    Session Limit: 0\n"
                               "2   admin            false   true       true       ADMINISTRATOR\n"
                               "    Enable Status: 0x80\n"
                               "    Session Limit: 0\n");

  captured_.clear();
  bmc_->max_user_ids = 1;
  intf_.context().verbose = 2;
  // At verbosity 2 the channel and the three counts are printed once, after the last row.
  ASSERT_TRUE(ipmi_print_user_list(intf_, 3));
  EXPECT_EQ(captured_.out, kHeader + kRow1 +
                               "    Enable Status: 0x40\n"
                               "    Session Limit: 0\n"
                               "    Channel: 3\n"
                               "    Max User IDs: 1\n"
                               "    Enabled User IDs: 2\n"
                               "    Fixed User IDs: 1\n");
}

TEST_F(UserListTest, StopsAtEachAnswersOwnMaximum) {
  struct Case {
    const char* what;
    std::uint8_t max;
    std::map<std::uint8_t, std::uint8_t> reported;  // user id, maximum its answer reports
    std::uint8_t last_id;
  };
  // Each answer's maximum, masked to six bits (0x7F becomes 63), decides whether the walk goes on
  // after that id; id 1 is always asked, even with a maximum of 0.
  const std::vector<Case> cases = {
      {"no ids", 0, {}, 1},
      {"one id", 1, {}, 1},
      {"ten ids", 10, {}, 10},
      {"the largest count", 63, {}, 63},
      {"a count beyond six bits is masked", 0x7F, {}, 63},
      {"a later answer lowers the count", 10, {{3, 3}}, 3},
      {"a later answer below the id stops at once", 10, {{5, 2}}, 5},
      {"an earlier lower count does not stop the walk", 10, {{2, 3}, {3, 10}}, 10},
  };
  for (const auto& c : cases) {
    bmc_ = std::make_shared<testing::FakeUserBmc>();
    bmc_->max_user_ids = c.max;
    for (const auto& [id, max] : c.reported) bmc_->users[id].reported_max = max;
    testing::FakeUserIntf intf(bmc_);
    captured_.clear();
    ASSERT_TRUE(ipmi_print_user_list(intf, 1)) << c.what;
    std::vector<std::uint8_t> expected;
    for (std::uint8_t id = 1; id <= c.last_id; ++id) expected.push_back(id);
    EXPECT_EQ(access_ids(), expected) << c.what;
    EXPECT_EQ(name_ids(), expected) << c.what;
    // Every access request carries the channel passed in, here 1.
    for (const auto& r : bmc_->sent(IPMI_GET_USER_ACCESS)) EXPECT_EQ(r.data.at(0), 1) << c.what;
    // One header, one row per id.
    EXPECT_EQ(captured_.out.find("ID  Name"), 0u) << c.what;
    EXPECT_EQ(static_cast<std::size_t>(std::count(captured_.out.begin(), captured_.out.end(), '\n')),
              expected.size() + 1)
        << c.what;
  }
}

TEST_F(UserListTest, FailuresEndTheListAfterTheRowsAlreadyPrinted) {
  struct Case {
    const char* what;
    std::size_t request;  // counted from 1: access then name for each id
    std::optional<Bytes> answer;
    std::string printed;
    std::string error;
  };
  const std::string access_failed = "Failed to get user access information";
  const std::string name_length = "Unexpected data length received for user name.";
  // Requests count from 1: request 1 is access for user 1, 2 its name, 4 the name of user 2, 5
  // access for user 3; access answers of four or six bytes are both refused.
  const std::vector<Case> cases = {
      {"short access answer for user 1", 1, Bytes{0x00, 0x04, 0x43, 0x01}, "", access_failed},
      {"long access answer for user 1", 1, Bytes{0x00, 0x04, 0x43, 0x01, 0x32, 0x00}, "", access_failed},
      {"empty access answer for user 1", 1, Bytes{0x00}, "", access_failed},
      {"access refused for user 1", 1, Bytes{0xC1}, "", access_failed},
      {"no access answer for user 3", 5, std::nullopt, kHeader + kRow1 + kRow2, access_failed},
      {"name refused", 4, Bytes{0xC1}, kHeader + kRow1, "Completion code error: 0xc1"},
      {"no name answer", 2, std::nullopt, "", "IPMI response is NULL."},
      {"empty name answer", 2, Bytes{0x00}, "", name_length},
      {"three name bytes", 2, Bytes{0x00, 0x61, 0x62, 0x63}, "", name_length},
      {"fifteen name bytes", 2, Bytes(16, 0x00), "", name_length},
      {"seventeen name bytes", 2, Bytes(18, 0x00), "", name_length},
      {"three hundred name bytes", 2, Bytes(301, 0x00), "", name_length},
  };
  for (const auto& c : cases) {
    bmc_ = std::make_shared<testing::FakeUserBmc>();
    // User 1 is reset to defaults with privilege 0x02 so that its row matches kRow1.
    bmc_->users[1] = testing::FakeUserBmc::User{};
    bmc_->users[1].privilege = 0x02;
    bmc_->users[2] = testing::FakeUserBmc::named("admin");
    bmc_->users[3] = testing::FakeUserBmc::named("operator");
    bmc_->answer_request(c.request, c.answer);
    testing::FakeUserIntf intf(bmc_);
    captured_.clear();
    const auto r = ipmi_print_user_list(intf, DEFAULT_CHANNEL);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message(), c.error) << c.what;
    EXPECT_EQ(captured_.out, c.printed) << c.what;
    // Nothing is sent after the failing request.
    EXPECT_EQ(bmc_->sent().size(), c.request) << c.what;
  }
}

TEST_F(UserListTest, NamesAreShownAsTheControllerKeepsThem) {
  struct Case {
    Bytes name;
    std::string row;
  };
  const std::vector<Case> cases = {
      // Sixteen bytes without a terminator, whole.
      {Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'},
       "2   abcdefghijklmnop true    true       true       ADMINISTRATOR\n"},
      // Only the bytes before the first zero.
      {Bytes{'a', 'b', 0x00, 'c'}, "2   ab               true    true       true       ADMINISTRATOR\n"},
      // Invalid UTF-8 becomes U+FFFD, padded by characters.
      {Bytes{'a', 0xFF, 'b'},
       "2   a\xEF\xBF\xBD"
       "b              true    true       true       ADMINISTRATOR\n"},
      {Bytes{0xC3, 0xA9, 't', 0xC3, 0xA9},
       "2   \xC3\xA9t\xC3\xA9              true    true       true       ADMINISTRATOR\n"},
  };
  for (const auto& c : cases) {
    // Only ids 1 and 2 are listed, so the changed name appears in the last row.
    bmc_->max_user_ids = 2;
    bmc_->users[2].name = c.name;
    captured_.clear();
    ASSERT_TRUE(ipmi_print_user_list(intf_, DEFAULT_CHANNEL));
    // The name column is padded by characters, not bytes: "a", U+FFFD and "b" count as three
    // characters, although U+FFFD takes three bytes.
    EXPECT_EQ(captured_.out, kHeader + kRow1 + c.row);
  }
}

TEST_F(UserListTest, PrivilegeNames) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x01, "CALLBACK"},
      {0x02, "USER"},
      {0x03, "OPERATOR"},
      {0x04, "ADMINISTRATOR"},
      {0x05, "OEM"},
      {0x0F, "NO ACCESS"},
      {0x00, "Unknown (0x00)"},
      {0x06, "Unknown (0x06)"},
      {0x0E, "Unknown (0x0E)"},
      {0xAB, "Unknown (0xAB)"},
  };
  // Values outside the table print as "Unknown" with two upper-case hexadecimal digits.
  for (const auto& [level, name] : cases) EXPECT_EQ(privilege_level_to_str(level), name);
}

TEST_F(UserListTest, SummaryShowsTheCountsOfUserOne) {
  // The summary sends one access request for user 1 and no name request; the counts come from that
  // answer.
  ASSERT_TRUE(ipmi_print_user_summary(intf_, DEFAULT_CHANNEL));
  EXPECT_EQ(captured_.out,
            "Maximum IDs         : 4\n"
            "Enabled User Count  : 3\n"
            "Fixed Name Count    : 1\n");
  EXPECT_EQ(sent_data(IPMI_GET_USER_ACCESS), (std::vector<Bytes>{{0x0E, 0x01}}));
  EXPECT_TRUE(bmc_->sent(IPMI_GET_USER_NAME).empty());

  captured_.clear();
  intf_.context().csv_output = true;
  // Channel numbers keep their low four bits.
  ASSERT_TRUE(ipmi_print_user_summary(intf_, 0x21));
  EXPECT_EQ(captured_.out, "4,3,1\n");
  // 0x21 keeps its low four bits and goes out as channel 1.
  EXPECT_EQ(sent_data(IPMI_GET_USER_ACCESS).back(), (Bytes{0x01, 0x01}));
}

TEST_F(UserListTest, SummaryErrorsPrintNothing) {
  // The summary refuses access answers of the wrong length with a text of its own, and prints
  // nothing on any error.
  const std::vector<std::pair<std::optional<Bytes>, std::string>> cases = {
      {std::nullopt, "IPMI response is NULL."},
      {Bytes{0xC1}, "Completion code error: 0xc1"},
      {Bytes{0x00}, "Unexpected data length received."},
      {Bytes{0x00, 0x04, 0x43, 0x01}, "Unexpected data length received."},
      {Bytes(18, 0x00), "Unexpected data length received."},
      {Bytes(301, 0x00), "Unexpected data length received."},
  };
  for (const auto& [answer, error] : cases) {
    bmc_->answer_command(IPMI_GET_USER_ACCESS, answer);
    const auto r = ipmi_print_user_summary(intf_, DEFAULT_CHANNEL);
    ASSERT_FALSE(r) << error;
    EXPECT_EQ(r.error().message(), error);
    EXPECT_EQ(captured_.out, "");
  }
}

}  // namespace
}  // namespace vantorctl::commands::user
