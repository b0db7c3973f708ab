// A device and a product sold from one branch in the real window and the sale
// voided: the stand-in's stock moves with the sale and is back after the void.

#include "harness.hpp"

namespace {

using namespace tamrel::e2e;

const std::string kShop = "/v1/shops/7a1f2e3d-4c5b-4a69-9786-000000000001";
const std::string kDevice = "17e50000-0000-4000-8000-000000000002";   // in Merkez
const std::string kProduct = "9d0d0000-0000-4000-8000-000000000001";  // in Merkez and Kadıköy
const std::string kProductBarcode = "8690000000017";
const std::string kMerkez = "9c8b7a6d-5e4f-4321-a0b1-000000000001";

class SaleEndToEnd : public ProgramTest {
 protected:
  // A call to the stand-in's API as the shop's owner.
  json owner_call(const std::string& path) {
    if (token_.empty()) {
      auto signed_in =
          shell_command("curl -s -X POST -H 'content-type: application/json' -H 'apikey: test' --data-binary " +
                        quote(json{{"email", kEmail}, {"password", kPassword}}.dump()) + " " +
                        quote("http://127.0.0.1:8787/auth/v1/token?grant_type=password"));
      token_ = json::parse(signed_in.text, nullptr, false).value("access_token", "");
    }
    auto answer = shell_command("curl -s -H " + quote("authorization: Bearer " + token_) + " " +
                                quote("http://127.0.0.1:8787" + path));
    return json::parse(answer.text, nullptr, false);
  }
  // What the stock says of the two: the device's ownership and the product's quantity in Merkez.
  std::pair<std::string, int> stock() {
    auto item = owner_call(kShop + "/items/" + kDevice);
    auto product = owner_call(kShop + "/products/" + kProduct);
    int in_merkez = -1;
    for (const auto& level : product.value("levels", json::array())) {
      if (level.value("branchId", "") == kMerkez) in_merkez = level.value("qty", -1);
    }
    auto found = item.contains("item") ? item["item"] : item;
    return {found.value("ownership", "?"), in_merkez};
  }

  std::string token_;
};

TEST_F(SaleEndToEnd, ADeviceAndAProductSoldThenVoidedAreBackInStock) {
  ASSERT_NO_FATAL_FAILURE(sign_in_once());
  const auto before = stock();
  ASSERT_NE(before.first, "sold") << "the device was left sold by an earlier run";
  ASSERT_GT(before.second, 0);
  auto program = start_program("data", "sale_void.js", true);
  auto window = window_of(*program);
  ASSERT_FALSE(window.empty()) << program->err();

  // The product goes into the basket the way a scanner gives it: its barcode and Enter.
  ASSERT_TRUE(stage(*program, "scan")) << program->out() << program->err();
  ASSERT_EQ(xdotool(window, "type --delay 8 " + kProductBarcode).status, 0);
  ASSERT_EQ(xdotool(window, "key Return").status, 0);
  auto save = stage(*program, "save");
  ASSERT_TRUE(save) << program->out() << program->err();
  ASSERT_EQ(click(window, *save).status, 0);

  ASSERT_TRUE(stage(*program, "sold")) << program->out() << program->err();
  EXPECT_EQ(stock(), std::make_pair(std::string("sold"), before.second - 1));
  ASSERT_EQ(xdotool(window, "key F8").status, 0);

  auto confirm = stage(*program, "void");
  ASSERT_TRUE(confirm) << program->out() << program->err();
  ASSERT_EQ(click(window, *confirm).status, 0);
  auto r = result_of(*program);
  ASSERT_TRUE(r && (*r)["signedIn"] == true) << program->out() << program->err();
  EXPECT_EQ((*r)["voided"], true) << *r;
  EXPECT_EQ(stock(), before);
  EXPECT_EQ(quit(*program, window), 0) << program->err();
}

}  // namespace
