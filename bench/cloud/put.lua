-- Authenticated PUTs, each of a distinct key "t{thread}_{n}" below TB_PATH with the value n. Run with
-- one connection per thread: request n goes out only after response n-1 came back, so n is the
-- number of responses so far plus one, and every thread knows exactly which keys were acknowledged.
-- done() writes them to TB_ACKS for the read-back.
local token = os.getenv("TB_TOKEN")
local base = os.getenv("TB_PATH")
local threads = {}

function setup(thread)
  thread:set("id", #threads + 1)
  table.insert(threads, thread)
end

function init(args)
  responses = 0
  refused = ""  -- keys answered with anything but 200, space-separated
  first_failure = ""
end

function request()
  local n = responses + 1
  return wrk.format("PUT", base .. "/t" .. id .. "_" .. n, {["Authorization"] = "Bearer " .. token,
                                                          ["Content-Type"] = "application/json"}, tostring(n))
end

function response(status, headers, body)
  responses = responses + 1
  if status ~= 200 then
    refused = refused .. " " .. responses
    if first_failure == "" then first_failure = tostring(status) .. " " .. body end
  end
end

function done(summary, latency, requests)
  local out = io.open(os.getenv("TB_ACKS"), "w")
  for _, thread in ipairs(threads) do
    out:write(string.format("%d\t%d\t%s\t%s\n", thread:get("id"), thread:get("responses"),
                            thread:get("refused"), thread:get("first_failure")))
  end
  out:close()
end
