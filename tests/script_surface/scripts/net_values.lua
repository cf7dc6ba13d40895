-- A networked object's script: it adds its own values to the object's network records and
-- keeps what the other side's copy sent. Report() gives the test what it saw.
ticks = 0
constructed = 0

function Constructor()
    constructed = constructed + 1
end

function NetworkSave()
    self:SaveNetworkData("made by host", 7)
end

function NetworkLoad()
    made, seven = self:LoadNetworkData()
end

function NetworkSyncSend()
    ticks = ticks + 1
    local p = CreatePoint()
    p.X = 1.5
    p.Y = -2
    local c = CreateColor()
    c.R = 0.25
    self:SaveNetworkData(ticks, true, "bee", p, nil, c)
end

function NetworkSyncReceive()
    local n, b, s, p, none, c = self:LoadNetworkData()
    got = tostring(n) .. " " .. tostring(b) .. " " .. s .. " " .. p.className .. " " .. p.X .. " " .. p.Y ..
        " " .. tostring(none) .. " " .. c.className .. " " .. c.R
end

function Report()
    return tostring(constructed) .. "|" .. tostring(made) .. "|" .. tostring(seven) .. "|" .. tostring(got)
end
