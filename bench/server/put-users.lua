-- Authenticated PUTs from many users at once: thread i writes as user i of TB_USERS, whose
-- "token uid" pairs are in the file TB_USERS, one a line, to keys "k{n}" below that user's "bench".
local users = {}
for line in io.lines(os.getenv("TB_USERS")) do
  local token, uid = line:match("(%S+) (%S+)")
  table.insert(users, {token = token, uid = uid})
end
local count = 0

function setup(thread)
  count = count + 1
  thread:set("index", count)
end

function init(args)
  local user = users[(index - 1) % #users + 1]
  token, uid, n = user.token, user.uid, 0
end

function request()
  n = n + 1
  return wrk.format("PUT", "/v1/db/users/" .. uid .. "/bench/t" .. index .. "_" .. n,
                    {["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json"},
                    tostring(n))
end
