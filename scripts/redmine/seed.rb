# Seeds a fresh Redmine database for ferrycat's tests: the statuses, trackers, workflows,
# custom fields, users, groups and projects that the tests expect, and a known API key.
key = ENV.fetch('FERRY_REDMINE_KEY')

Setting.rest_api_enabled = '1'
Setting.issue_group_assignment = '1'
Setting.default_language = 'de'

# The issue search looks for these three open statuses by name.
neu = IssueStatus.find_by(id: 1)
neu.update!(name: 'Neu')
angebot = IssueStatus.find_or_create_by!(name: 'Angebotsphase') { |s| s.is_closed = false }
umsetzung = IssueStatus.find_or_create_by!(name: 'Umsetzungsphase') { |s| s.is_closed = false }

inbox = Tracker.find_or_create_by!(name: 'Inbox') { |t| t.default_status = neu }
Tracker.where(name: 'Bug').update_all(default_status_id: neu.id)
trackers = Tracker.all.to_a
statuses = IssueStatus.all.to_a
Role.where(builtin: 0).each do |role|
  trackers.each do |tracker|
    ([0] + statuses.map(&:id)).each do |old_id|
      statuses.each do |new_status|
        next if old_id == new_status.id
        WorkflowTransition.find_or_create_by!(role_id: role.id, tracker_id: tracker.id,
                                              old_status_id: old_id, new_status_id: new_status.id)
      end
    end
  end
end

customer = IssueCustomField.find_or_create_by!(name: 'Kunde') do |f|
  f.field_format = 'string'
  f.is_for_all = true
  f.trackers = trackers
end
environments = IssueCustomField.find_or_create_by!(name: 'Umgebung') do |f|
  f.field_format = 'list'
  f.possible_values = %w[test staging produktion]
  f.multiple = true
  f.is_for_all = true
  f.trackers = trackers
end

admin = User.find_by_login('admin')
admin.must_change_passwd = false
admin.save!
admin.api_key
Token.where(user_id: admin.id, action: 'api').update_all(value: key)

def user(login, first, last)
  User.find_by_login(login) || begin
    u = User.new(firstname: first, lastname: last, mail: "#{login}@example.invalid")
    u.login = login
    u.password = u.password_confirmation = SecureRandom.hex(12)
    u.save!
    u
  end
end
erika = user('erika', 'Erika', 'Mustermann')
max = user('max', 'Max', 'Muster')
ops = Group.find_by(lastname: 'Ops') || Group.create!(lastname: 'Ops')
ops.users << max unless ops.users.include?(max)

manager = Role.find_by(name: 'Manager') || Role.where(builtin: 0).first
developer = Role.find_by(name: 'Developer') || manager

def project(identifier, name, trackers, fields)
  Project.find_by(identifier: identifier) || begin
    p = Project.new(name: name, identifier: identifier, is_public: false)
    p.trackers = trackers
    p.issue_custom_fields = fields
    p.enabled_module_names = %w[issue_tracking]
    p.save!
    p
  end
end
web = project('web', 'Web', trackers, [customer, environments])
intern = project('intern', 'Intern', trackers, [])
# A project of its own, so that no other test's writes change what the paging test lists.
paging = project('paging', 'Paging', trackers, [])

# The paging test lists these: seeded here once, as one request each would take many seconds.
priority = IssuePriority.default || IssuePriority.active.first
# No mails: their background delivery would write to the database while the seeding does.
Mailer.with_deliveries(false) do
  Issue.transaction do
    (0...120).each do |i|
      subject = "Paging #{i}"
      next if Issue.exists?(project_id: paging.id, subject: subject)
      Issue.create!(project: paging, tracker: paging.trackers.first, author: admin,
                    subject: subject, priority: priority)
    end
  end
end

[[erika, manager], [ops, developer]].each do |principal, role|
  next if Member.exists?(project_id: web.id, user_id: principal.id)
  Member.create!(project: web, principal: principal, roles: [role])
end
IssueCategory.find_or_create_by!(project: web, name: 'Wartung')
IssueCategory.find_or_create_by!(project: web, name: 'Sicherheit')

puts "seeded: project web=#{web.id}, trackers #{trackers.map { |t| "#{t.name}=#{t.id}" }.join(' ')}"
