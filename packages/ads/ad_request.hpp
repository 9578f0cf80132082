#pragma once
// What a load of the primary network asks for: test devices, keywords and extras, put together by a builder.
#include <string>
#include <utility>
#include <vector>

namespace ads::mobile {

// What a load asks the network for. Only a Builder makes one; a request built with nothing added is plain.
class AdRequest {
public:
    class Builder;

    const std::vector<std::string>& testDevices() const { return testDevices_; }
    const std::vector<std::string>& keywords() const { return keywords_; }
    const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
    bool isPlain() const { return testDevices_.empty() && keywords_.empty() && extras_.empty(); }
    // "plain", or e.g. `testDevices=["a"] keywords=["truck"] extras={"k":"v"}`, as the call log shows it.
    std::string describe() const;

private:
    AdRequest() = default;
    std::vector<std::string> testDevices_;
    std::vector<std::string> keywords_;
    std::vector<std::pair<std::string, std::string>> extras_;
};

class AdRequest::Builder {
public:
    Builder& addTestDevice(std::string deviceId);
    Builder& addKeyword(std::string keyword);
    Builder& addExtra(std::string key, std::string value);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

}  // namespace ads::mobile
