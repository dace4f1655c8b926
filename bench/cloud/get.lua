-- Authenticated GET of one small leaf. TB_TOKEN and TB_PATH come from load-cloud.sh.
local token = os.getenv("TB_TOKEN")
local path = os.getenv("TB_PATH")
wrk.method = "GET"
wrk.path = path
wrk.headers["Authorization"] = "Bearer " .. token

local errors = 0
function response(status, headers, body)
  if status ~= 200 then errors = errors + 1 end
end
